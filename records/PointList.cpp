#include "PointList.h"

#include "Instruments.h"
#include "ReadInBlocks.h"

std::vector<PointRecord> ReadPoints(std::string_view text, InstrumentKind kind,
                                    char decimalSeparator) {
    std::vector<PointRecord> points;
    const auto reader = MakeLineReader(kind, decimalSeparator);
    ForEachPoint(text, *reader, [&](const LinePoint& point) {
        PointRecord record;
        if (!PointValues(point, decimalSeparator, record.X, record.Y, record.Z)) return;
        record.Name = point.Name;
        record.Code = point.Code;
        points.push_back(std::move(record));
    });
    return points;
}

std::vector<PointRecord> ReadPointsAndStations(std::string_view text, InstrumentKind kind,
                                               char decimalSeparator, std::vector<bool>& stations) {
    std::vector<PointRecord> points;
    stations.clear();
    const auto reader = MakeLineReader(kind, decimalSeparator);
    ForEachPoint(text, *reader, [&](const LinePoint& point) {
        PointRecord record;
        const bool station = point.Origin == PointOrigin::Station;
        if (station) {
            record.X = point.X;
            record.Y = point.Y;
            record.Z = point.Z;
        } else if (!PointValues(point, decimalSeparator, record.X, record.Y, record.Z)) {
            return;
        }
        record.Name = point.Name;
        record.Code = point.Code;
        points.push_back(std::move(record));
        stations.push_back(station);
    });
    return points;
}

std::size_t CountPoints(std::string_view text, InstrumentKind kind, char decimalSeparator) {
    std::size_t count = 0;
    const auto reader = MakeLineReader(kind, decimalSeparator);
    ForEachPoint(text, *reader, [&](const LinePoint& point) {
        Real x, y, z;
        if (PointValues(point, decimalSeparator, x, y, z)) ++count;
    });
    return count;
}

LineTally TallyPoints(std::string_view text, InstrumentKind kind, char decimalSeparator) {
    const auto reader = MakeLineReader(kind, decimalSeparator);
    BlockTally tally{LineTally{}, 0};  // from the first line
    ForEachPointTallied(text, *reader, tally, [&](const LinePoint& point) {
        Real x, y, z;
        return PointValues(point, decimalSeparator, x, y, z);
    });
    return tally.tally;
}
