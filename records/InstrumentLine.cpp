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

std::optional<PointRecord> ReadSokkia(std::string_view line, char separator) {
    if (line.substr(0, 4) != "08TP") return std::nullopt;
    const auto x = TryReadNumber(Trimmed(Columns(line, 21, 36)), separator);
    const auto y = TryReadNumber(Trimmed(Columns(line, 37, 52)), separator);
    const auto z = TryReadNumber(Trimmed(Columns(line, 53, 68)), separator);
    if (!x || !y || !z) return std::nullopt;
    return PointRecord{std::string(Trimmed(Columns(line, 5, 20))), *x, *y, *z,
                       std::string(Trimmed(Columns(line, 69, 84)))};
}

std::optional<PointRecord> ReadPentaxCsv(std::string_view line, char separator) {
    std::string_view rest = line;
    // A field missing its closing comma is empty, and the rest stays whole.
    auto takeField = [&rest]() -> std::string_view {
        const std::size_t comma = rest.find(',');
        if (comma == std::string_view::npos) return {};
        const std::string_view field = rest.substr(0, comma);
        rest = rest.substr(comma + 1);
        return field;
    };
    const std::string_view name = takeField();
    const auto x = TryReadNumber(takeField(), separator);
    const auto y = TryReadNumber(takeField(), separator);
    const auto z = TryReadNumber(takeField(), separator);
    const std::string_view code = takeField();
    if (!x || !y || !z) return std::nullopt;
    return PointRecord{std::string(name), *x, *y, *z, std::string(code)};
}

std::optional<PointRecord> ReadZeissR4(std::string_view line, char separator) {
    if (line.size() < 19 || line[18] != 'x') return std::nullopt;
    const auto x = TryReadNumber(Columns(line, 20, 32), separator);
    const auto y = TryReadNumber(Columns(line, 40, 52), separator);
    const auto z = TryReadNumber(Trimmed(Columns(line, 60, 72)), separator);
    if (!x || !y || !z) return std::nullopt;
    return PointRecord{std::string(Trimmed(Columns(line, 11, 17))), *x, *y, *z, std::string()};
}

}  // namespace

std::optional<PointRecord> ParseInstrumentLine(std::string_view line, InstrumentKind kind,
                                               char decimalSeparator) noexcept {
    try {
        switch (kind) {
            case InstrumentKind::Sokkia:
                return ReadSokkia(line, decimalSeparator);
            case InstrumentKind::PentaxCsv:
                return ReadPentaxCsv(line, decimalSeparator);
            case InstrumentKind::ZeissR4:
                return ReadZeissR4(line, decimalSeparator);
            case InstrumentKind::Leica:
                return ParseFreeLine(line, decimalSeparator);
        }
    } catch (...) {
        // Whatever goes wrong, the line simply holds no point.
    }
    return std::nullopt;
}
