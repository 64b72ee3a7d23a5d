// Every instrument's line reader, as the table makes it, over any lines: a
// line it does not take names why (a reason, and a record word where not
// read), and a reader copied at any line after advancing over the lines
// before it reads the rest as the reader that read every line: the points,
// their texts and values, and each line's outcome. That is how a dump is
// read in blocks on several cores.
//
// The first byte chooses the reader (its value modulo the table's rows), the
// operator's angle unit (bits 4-5: none, gon, DDD.MMSS, decimal degrees) and
// the decimal separator (bit 7: ","), the second the line at which the copy
// is made; the rest are the lines.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "Instruments.h"
#include "TextLines.h"

namespace {

using fuzz::Check;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// One line's points and outcome, copied out of the reader's views.
struct Seen {
    std::string points;  // each point's fields, one after another
    std::vector<double> values;
    LineOutcome::Kind kind;
    std::string reason, record, assumption, backsight;
    unsigned impossible;

    bool operator==(const Seen& o) const {
        if (values.size() != o.values.size()) return false;
        for (std::size_t i = 0; i < values.size(); ++i)
            if (!SameBits(values[i], o.values[i])) return false;
        return points == o.points && kind == o.kind && reason == o.reason && record == o.record &&
               assumption == o.assumption && backsight == o.backsight && impossible == o.impossible;
    }
};

Seen Keep(const LineResult& result) {
    Seen seen;
    for (const LinePoint& p : result.Points) {
        for (std::string_view field : {p.Name, p.Code, p.XText, p.YText, p.ZText, p.SetUpName}) {
            seen.points.append(field);
            seen.points += '\x1f';
        }
        seen.points += static_cast<char>('0' + static_cast<int>(p.Origin));
        seen.points += p.FromText ? 'T' : 'F';
        seen.points += p.Doubtful ? 'D' : '-';
        seen.points += p.StationWithoutCoordinates ? 'W' : '-';
        seen.points += std::to_string(p.SetUp) + '\x1e';
        if (!p.FromText)
            for (const Real v : {p.X, p.Y, p.Z}) seen.values.push_back(static_cast<double>(v));
    }
    const LineOutcome& o = result.Outcome;
    seen.kind = o.kind;
    seen.reason = o.Reason;
    seen.record = o.Record != nullptr ? o.Record : "";
    seen.assumption = o.Assumption != nullptr ? o.Assumption : "";
    if (o.Backsight)
        seen.backsight = std::string(o.Backsight->Station) + " to " +
                         std::string(o.Backsight->Point) + (o.Backsight->Distance ? " d" : "") +
                         (o.Backsight->Angle ? " a" : "");
    seen.impossible = o.ImpossibleAngles;
    return seen;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto rows = Instruments();
    const InstrumentKind kind = rows[data[0] % rows.size()].Kind;
    const char separator = (data[0] & 0x80) != 0 ? ',' : '.';
    ReadChoices choices;
    constexpr std::optional<AngleUnit> kUnits[] = {
        std::nullopt, AngleUnit::Gon, AngleUnit::DegreesSexagesimal, AngleUnit::DegreesDecimal};
    choices.Angle = kUnits[(data[0] >> 4) & 3];
    const std::string_view text = input.substr(2);
    const std::vector<std::string_view> lines = SplitLines(text);
    const std::size_t copyAt = lines.empty() ? 0 : data[1] % lines.size();

    std::unique_ptr<LineReader> whole = MakeLineReader(kind, separator, choices);
    std::unique_ptr<LineReader> ahead = MakeLineReader(kind, separator, choices);
    std::vector<Seen> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineResult result = whole->Read(lines[i]);
        const LineOutcome& o = result.Outcome;
        if (o.kind == LineOutcome::Kind::NotRead)
            Check(!o.Reason.empty() && o.Record != nullptr && *o.Record != '\0',
                  "a line not read names why and what record", input);
        if (o.kind == LineOutcome::Kind::NotComputed)
            Check(!o.Reason.empty(), "an observation not computed names why", input);
        if (i >= copyAt) seen.push_back(Keep(result));
        if (i < copyAt && ahead->CarriesState() && ahead->MayChangeState(lines[i]))
            ahead->Advance(lines[i]);
    }
    if (lines.empty()) return 0;
    std::unique_ptr<LineReader> copy = ahead->Clone();
    copy->WillReadOnly(text.substr(static_cast<std::size_t>(lines[copyAt].data() - text.data())));
    for (std::size_t i = copyAt; i < lines.size(); ++i)
        Check(Keep(copy->Read(lines[i])) == seen[i - copyAt],
              "a copy advanced to a line reads on as the whole reading", input,
              "line " + std::to_string(i + 1) + " of the lines, the copy made at line " +
                  std::to_string(copyAt + 1));
    return 0;
}
