// The observation readers over any lines (SDR33, Nikon RAW, GSI): every point they compute has
// finite values; its coordinate line, read back as "name,X,Y,Z,code," fields, gives the same
// numbers as written, within half a unit of the third decimal of the computed value; a backsight
// checked has a finite misclosure, by distance or by angle; a station's point has number texts;
// and a reader copied after advancing to any line reads the rest (its points, backsights and
// stations' points) as the reader that read every line.
//
// The first byte chooses the reader (its value modulo 3: SDR33, Nikon RAW,
// Leica GSI) and the decimal separator (bit 2: ","), the second the line at
// which the copy is made; the rest are the lines.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "InstrumentLine.h"
#include "LeicaGsi.h"
#include "NikonRaw.h"
#include "NumberText.h"
#include "SokkiaSdr.h"
#include "TextLines.h"

namespace {

using fuzz::Check;

// The coordinate file's numbers: three decimals, rounded once from the double.
std::string Fixed3(double v, char sep) {
    std::string out;
    AppendFixedFromDouble(out, v, 3, sep);
    return out;
}

struct Seen {
    ObservationLine::Kind kind;
    std::string name, code;
    double x, y, z;
    ObservationFault fault;
    bool withoutCoordinates;
    // The checks and the station's point, which hang on what earlier lines
    // left behind (known points, the backsight, points already given).
    std::string backsight;
    double misclosure;
    bool stationIsPoint;
    std::string pointTexts;

    bool operator==(const Seen& o) const {
        auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        return kind == o.kind && name == o.name && code == o.code && same(x, o.x) && same(y, o.y) &&
               same(z, o.z) && fault == o.fault && withoutCoordinates == o.withoutCoordinates &&
               backsight == o.backsight && same(misclosure, o.misclosure) &&
               stationIsPoint == o.stationIsPoint && pointTexts == o.pointTexts;
    }
};

Seen Keep(const ObservationLine& l) {
    Seen seen{l.kind,
              std::string(l.Name),
              std::string(l.Code),
              l.X,
              l.Y,
              l.Z,
              l.Fault,
              l.StationWithoutCoordinates,
              "",
              0,
              l.StationIsPoint,
              ""};
    if (l.Backsight) {
        seen.backsight =
            std::string(l.Backsight->Station) + " to " + std::string(l.Backsight->Point);
        seen.misclosure = l.Backsight->Distance ? *l.Backsight->Distance
                          : l.Backsight->Angle  ? *l.Backsight->Angle
                                                : std::nan("");
    }
    if (l.StationIsPoint)
        for (const std::string_view text : l.PointTexts) seen.pointTexts += std::string(text) + "|";
    return seen;
}

// A backsight checked is a distance not below zero or an angle within half a
// circle, never both; a station's point has three number texts.
void CheckChecks(const ObservationLine& l, char sep, std::string_view input) {
    if (l.Backsight) {
        const BacksightCheck& b = *l.Backsight;
        Check(b.Distance.has_value() != b.Angle.has_value(),
              "a backsight is checked by distance or by angle", input);
        if (b.Distance)
            Check(std::isfinite(*b.Distance) && *b.Distance >= 0,
                  "a backsight's misclosure is a finite distance", input, fuzz::Show(*b.Distance));
        if (b.Angle)
            Check(std::isfinite(*b.Angle) && std::fabs(*b.Angle) <= 3.14159265358979323846 + 1e-12,
                  "a backsight's angular misclosure is within half a circle", input,
                  fuzz::Show(*b.Angle));
    }
    if (l.StationIsPoint)
        for (const std::string_view text : l.PointTexts)
            Check(TryReadNumber(text, sep).has_value(), "a station's point has number texts", input,
                  fuzz::Escaped(text));
}

void CheckPoint(const Seen& p, char sep, std::string_view input) {
    Check(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z),
          "a computed point's values are finite", input,
          fuzz::Show(p.x) + " " + fuzz::Show(p.y) + " " + fuzz::Show(p.z));
    // The line as the coordinate file writes it. Read back by its commas when
    // no field holds one (or a decimal comma splits the numbers).
    const std::string x = Fixed3(p.x, sep), y = Fixed3(p.y, sep), z = Fixed3(p.z, sep);
    const std::string line = p.name + "," + x + "," + y + "," + z + "," + p.code + ",";
    if (sep == ',' || p.name.find(',') != std::string::npos ||
        p.code.find(',') != std::string::npos)
        return;
    const auto back = ParseInstrumentLine(line, InstrumentKind::PentaxCsv, sep);
    Check(back.has_value(), "the coordinate line reads back", input, fuzz::Escaped(line));
    Check(back->Name == p.name && back->Code == p.code, "name and code read back", input,
          fuzz::Escaped(line));
    const double values[] = {p.x, p.y, p.z};
    const Real read[] = {back->X, back->Y, back->Z};
    for (int i = 0; i < 3; ++i) {
        Check(FormatFixed(read[i], 3, sep) == (i == 0   ? x
                                               : i == 1 ? y
                                                        : z),
              "a written value reads back to the same text", input, fuzz::Escaped(line));
        // Half a unit of the third decimal, and the double's own error beside it.
        const long double error = std::fabs(static_cast<long double>(values[i]) - read[i]);
        Check(error <= 0.0005L + std::fabs(values[i]) * 1e-15L,
              "a written value is the computed one to three decimals", input,
              fuzz::Escaped(line) + " from " + fuzz::Show(values[i]));
    }
}

template <class Reader>
void Run(const std::vector<std::string_view>& lines, std::size_t cut, char sep,
         std::string_view input) {
    Reader whole(sep);
    std::vector<Seen> expected;
    for (const auto line : lines) {
        const ObservationLine got = whole.Read(line);
        CheckChecks(got, sep, input);
        expected.push_back(Keep(got));
        const Seen& seen = expected.back();
        if (seen.kind == ObservationLine::Kind::Point) CheckPoint(seen, sep, input);
        Check(
            (seen.kind == ObservationLine::Kind::Failed) == (seen.fault != ObservationFault::None),
            "a failed observation says why, and only a failed one", input);
    }
    Reader advancing(sep);
    for (std::size_t i = 0; i < cut && i < lines.size(); ++i) advancing.Advance(lines[i]);
    Reader copy = advancing;
    for (std::size_t i = cut; i < lines.size(); ++i) {
        advancing.Advance(lines[i]);
        Check(Keep(copy.Read(lines[i])) == expected[i],
              "a copy made after advancing reads on as the whole reading", input,
              "line " + std::to_string(i + 1) + ", cut at " + std::to_string(cut));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const int format = data[0] % 3;
    const char sep = (data[0] & 4) != 0 ? ',' : '.';
    const std::size_t cut = data[1];
    std::vector<std::string_view> lines;
    ForEachLine(input.substr(2), [&](std::string_view line) { lines.push_back(line); });
    if (format == 0) Run<SdrObservationReader>(lines, cut, sep, input);
    if (format == 1) Run<NikonObservationReader>(lines, cut, sep, input);
    if (format == 2) Run<GsiObservationReader>(lines, cut, sep, input);
    return 0;
}
