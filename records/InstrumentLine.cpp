#include "InstrumentLine.h"

#include <string>

#include "FreeLine.h"
#include "TextLines.h"

namespace {

// Columns first..last of `line`, counted from 1; only those that exist.
std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
    if (line.size() < first) return {};
    return line.substr(first - 1, last - first + 1);
}

std::optional<PointFields> SokkiaFields(std::string_view line) {
    if (line.substr(0, 4) != "08TP") return std::nullopt;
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
    if (line.size() < 19 || line[18] != 'x') return std::nullopt;
    return PointFields{Trimmed(Columns(line, 11, 17)),
                       Columns(line, 20, 32),
                       Columns(line, 40, 52),
                       Trimmed(Columns(line, 60, 72)),
                       {}};
}

std::optional<PointRecord> ReadFields(const std::optional<PointFields>& f, char separator) {
    if (!f) return std::nullopt;
    const auto numbers = ReadPointNumbers(*f, separator);
    if (!numbers) return std::nullopt;
    return PointRecord{std::string(f->Name), numbers->X, numbers->Y, numbers->Z,
                       std::string(f->Code)};
}

}  // namespace

std::optional<PointRecord> ParseInstrumentLine(std::string_view line, InstrumentKind kind,
                                               char decimalSeparator) noexcept {
    try {
        switch (kind) {
            case InstrumentKind::Sokkia:
            case InstrumentKind::PentaxCsv:
            case InstrumentKind::ZeissR4:
                return ReadFields(InstrumentLineFields(line, kind), decimalSeparator);
            case InstrumentKind::Leica:
                return ParseFreeLine(line, decimalSeparator);
        }
    } catch (...) {
        // Whatever goes wrong, the line simply holds no point.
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
        case InstrumentKind::Leica:
            break;
    }
    return std::nullopt;
}

std::optional<PointNumbers> ReadPointNumbers(const PointFields& fields,
                                             char decimalSeparator) noexcept {
    try {
        const auto x = TryReadNumber(fields.X, decimalSeparator);
        const auto y = TryReadNumber(fields.Y, decimalSeparator);
        const auto z = TryReadNumber(fields.Z, decimalSeparator);
        if (x && y && z) return PointNumbers{*x, *y, *z};
    } catch (...) {
        // Whatever goes wrong, the fields simply hold no point.
    }
    return std::nullopt;
}
