#include "InstrumentLine.h"

#include <memory>
#include <string>

#include "Instruments.h"

std::optional<PointRecord> ParseInstrumentLine(std::string_view line, InstrumentKind kind,
                                               char decimalSeparator) noexcept {
    const std::unique_ptr<LineReader> reader = MakeLineReader(kind, decimalSeparator);
    for (const LinePoint& point : reader->Read(line).Points) {
        if (point.Origin == PointOrigin::Station) continue;  // drawn, never written
        PointRecord record{std::string(point.Name), point.X, point.Y, point.Z,
                           std::string(point.Code)};
        if (PointValues(point, decimalSeparator, record.X, record.Y, record.Z)) return record;
    }
    return std::nullopt;
}

std::optional<PointFields> InstrumentLineFields(std::string_view line,
                                                InstrumentKind kind) noexcept {
    const Instrument* instrument = FindInstrument(kind);
    if (instrument == nullptr || instrument->Fields == nullptr) return std::nullopt;
    return instrument->Fields(line);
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
