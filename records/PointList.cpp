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

ObservationTally TallyPoints(std::string_view text, InstrumentKind kind, char decimalSeparator) {
    ObservationTally tally;
    const auto reader = MakeLineReader(kind, decimalSeparator);
    std::vector<LinePoint> points;
    std::size_t lineNumber = 0;
    ForEachLine(text, [&](std::string_view line) {
        ++lineNumber;
        points.clear();
        reader->Read(line, points);
        for (const LinePoint& point : points) {
            Real x, y, z;
            if (!PointValues(point, decimalSeparator, x, y, z)) continue;
            if (point.Origin == PointOrigin::Observed) {
                ++tally.Observed;
                if (point.StationWithoutCoordinates) ++tally.FromStationWithoutCoordinates;
            } else {
                ++tally.Coordinates;
            }
        }
        if (const char* why = reader->NotComputed()) tally.CountFailed(lineNumber, why);
        if (const std::string_view why = reader->NotRead(); !why.empty())
            tally.CountNotRead(lineNumber, why);
    });
    return tally;
}
