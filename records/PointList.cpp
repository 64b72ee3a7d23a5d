#include "PointList.h"

#include <utility>

#include "InstrumentLine.h"
#include "TextLines.h"

std::vector<PointRecord> ReadPoints(std::string_view text, InstrumentKind kind,
                                    char decimalSeparator) {
    std::vector<PointRecord> points;
    ForEachLine(text, [&](std::string_view line) {
        if (auto point = ParseInstrumentLine(line, kind, decimalSeparator))
            points.push_back(std::move(*point));
    });
    return points;
}

std::size_t CountPoints(std::string_view text, InstrumentKind kind, char decimalSeparator) {
    std::size_t count = 0;
    ForEachLine(text, [&](std::string_view line) {
        if (ParseInstrumentLine(line, kind, decimalSeparator)) ++count;
    });
    return count;
}
