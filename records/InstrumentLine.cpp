#include "InstrumentLine.h"

#include <string>

#include "Instruments.h"
#include "TextLines.h"

namespace {

// Columns first..last of `line`, counted from 1; only those that exist.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    if (line.size() < first) return {};
    return line.substr(first - 1, last - first + 1);
}

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// "08" and any derivation code: TP, KI (keyed in), CO (computed), ... all
// have the same columns.
std::optional<PointFields> SokkiaFields(std::string_view line) {
    if (line.size() < 4 || line[0] != '0' || line[1] != '8' || !IsCapital(line[2]) ||
        !IsCapital(line[3]))
        return std::nullopt;
    return PointFields{Trimmed(Columns(line, 5, 20)), Trimmed(Columns(line, 21, 36)),
                       Trimmed(Columns(line, 37, 52)), Trimmed(Columns(line, 53, 68)),
                       Trimmed(Columns(line, 69, 84))};
}

PointFields PentaxCsvFields(std::string_view line) {
    std::string_view rest = line;
    // A field missing its closing comma is empty, and the rest stays whole.
    auto takeField = [&rest]() -> std::string_view {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) return {};
        const std::string_view field = rest.substr(0, comma);
        rest = rest.substr(comma + 1);
        return field;
    };
    PointFields f;
    f.Name = takeField();
    f.X = takeField();
    f.Y = takeField();
    f.Z = takeField();
    f.Code = takeField();
    return f;
}

std::optional<PointFields> ZeissR4Fields(std::string_view line) {
    // Instruments write the capital; the small letter is read as well.
    if (line.size() < 19 || (line[18] != 'x' && line[18] != 'X')) return std::nullopt;
    return PointFields{Trimmed(Columns(line, 11, 17)),
                       Columns(line, 20, 32),
                       Columns(line, 40, 52),
                       Trimmed(Columns(line, 60, 72)),
                       {}};
}

LinePoint PointOfFields(const PointFields& f) {
    LinePoint point;
    point.Name = f.Name;
    point.Code = f.Code;
    point.XText = f.X;
    point.YText = f.Y;
    point.ZText = f.Z;
    return point;
}

// A reader of one line at a time through InstrumentLineFields.
template <InstrumentKind kKind>
class FixedFieldReader final : public LineReader {
  public:
    std::unique_ptr<LineReader> Clone() const override {
        return std::make_unique<FixedFieldReader>(*this);
    }
    void Read(std::string_view line, std::vector<LinePoint>& points) override {
        const auto fields = InstrumentLineFields(line, kKind);
        if (!fields) return;
        LinePoint& point = points.emplace_back(PointOfFields(*fields));
        if constexpr (kKind == InstrumentKind::Sokkia) {
            // A record that reaches past its Z column is read from the
            // columns at one look where they allow it.
            if (line.size() >= 68)
                for (int i = 0; i < 3; ++i) point.Column16[i] = line.data() + 20 + 16 * i;
        }
    }
};

}  // namespace

std::optional<PointRecord> ParseInstrumentLine(std::string_view line, InstrumentKind kind,
                                               char decimalSeparator) noexcept {
    const std::unique_ptr<LineReader> reader = MakeLineReader(kind, decimalSeparator);
    std::vector<LinePoint> points;
    reader->Read(line, points);
    for (const LinePoint& point : points) {
        PointRecord record{std::string(point.Name), point.X, point.Y, point.Z,
                           std::string(point.Code)};
        if (PointValues(point, decimalSeparator, record.X, record.Y, record.Z)) return record;
    }
    return std::nullopt;
}

std::optional<PointFields> InstrumentLineFields(std::string_view line,
                                                InstrumentKind kind) noexcept {
    switch (kind) {
        case InstrumentKind::Sokkia:
            return SokkiaFields(line);
        case InstrumentKind::PentaxCsv:
            return PentaxCsvFields(line);
        case InstrumentKind::ZeissR4:
            return ZeissR4Fields(line);
        default:
            break;
    }
    return std::nullopt;
}

std::optional<PointNumbers> ReadPointNumbers(const PointFields& fields,
                                             char decimalSeparator) noexcept {
    const auto x = TryReadNumber(fields.X, decimalSeparator);
    const auto y = TryReadNumber(fields.Y, decimalSeparator);
    const auto z = TryReadNumber(fields.Z, decimalSeparator);
    if (x && y && z) return PointNumbers{*x, *y, *z};
    return std::nullopt;
}

bool PointValues(const LinePoint& point, char decimalSeparator, Real& x, Real& y, Real& z) {
    if (point.Origin == PointOrigin::Station) return false;
    if (!point.FromText) {
        x = point.X;
        y = point.Y;
        z = point.Z;
        return true;
    }
    const auto numbers = ReadPointNumbers(
        PointFields{{}, point.XText, point.YText, point.ZText, {}}, decimalSeparator);
    if (!numbers) return false;
    x = numbers->X;
    y = numbers->Y;
    z = numbers->Z;
    return true;
}

std::unique_ptr<LineReader> MakeSokkiaReader(char) {
    return std::make_unique<FixedFieldReader<InstrumentKind::Sokkia>>();
}
std::unique_ptr<LineReader> MakePentaxCsvReader(char) {
    return std::make_unique<FixedFieldReader<InstrumentKind::PentaxCsv>>();
}
std::unique_ptr<LineReader> MakeZeissR4Reader(char) {
    return std::make_unique<FixedFieldReader<InstrumentKind::ZeissR4>>();
}
