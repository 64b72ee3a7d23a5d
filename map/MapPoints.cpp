/*
 * Turns the received text into the arrays a map is drawn from, and makes the short texts shown for
 * a point. LoadMapPoints reads records with a parallel list of station flags, drops a point that
 * merely repeats the station before it, and hands both lists to MakeMapPoints. That step drops
 * records a double can't hold, then derives the coordinate arrays and the bounds from what is
 * left. Both passes compact the lists in place, so record and flag must move together or the flags
 * would mark the wrong records.
 */
#include "MapPoints.h"

#include <algorithm>
#include <cmath>

#include "Instruments.h"
#include "NumberText.h"
#include "PointList.h"

namespace {

// A value beyond a double's range fails here, and so does a NaN. One bad coordinate rejects the
// whole record, even Z, which gets no array of its own.
bool FitsDouble(const PointRecord& point) {
    return std::isfinite(static_cast<double>(point.X)) &&
           std::isfinite(static_cast<double>(point.Y)) &&
           std::isfinite(static_cast<double>(point.Z));
}

}  // namespace

MapPoints MakeMapPoints(std::vector<PointRecord> records) {
    return MakeMapPoints(std::move(records), {});
}

MapPoints MakeMapPoints(std::vector<PointRecord> records, std::vector<bool> stations) {
    MapPoints points;
    std::size_t kept = 0;
    bool anyStation = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!FitsDouble(records[i])) continue;
        // The flag list may be shorter than the records, or empty as in the overload above; a
        // record past its end counts as no station.
        const bool station = i < stations.size() && stations[i];
        anyStation |= station;
        // kept never passes i, so a move overwrites only slots already dealt with. With the second
        // of three records rejected, the third moves from slot 2 to slot 1. The test avoids moving
        // a record onto itself.
        if (kept != i) records[kept] = std::move(records[i]);
        if (i < stations.size()) stations[kept] = station;
        ++kept;
    }
    records.resize(kept);
    if (anyStation) {
        stations.resize(kept);
        points.Stations = std::move(stations);
    }
    points.Records = std::move(records);
    points.X.reserve(points.Records.size());
    points.Y.reserve(points.Records.size());
    for (const PointRecord& record : points.Records) {
        points.X.push_back(static_cast<double>(record.X));
        points.Y.push_back(static_cast<double>(record.Y));
    }
    // With no records minmax_element returns the end iterator, which must not be dereferenced.
    if (!points.empty()) {
        const auto [minX, maxX] = std::minmax_element(points.X.begin(), points.X.end());
        const auto [minY, maxY] = std::minmax_element(points.Y.begin(), points.Y.end());
        points.Bounds = {*minX, *maxX, *minY, *maxY};
    }
    return points;
}

MapPoints LoadMapPoints(std::string_view text, InstrumentKind kind, char decimalSeparator) {
    std::vector<bool> stations;
    auto records = ReadPointsAndStations(text, kind, decimalSeparator, stations);
    // A station's own point comes right after the station, where it stands
    // (read from its text, the station's values from the reader's double).
    auto near = [](Real a, Real b) {
        // The tolerance is 1e-9 up to a magnitude of 1 and grows with the coordinate beyond that:
        // at 30000 it is 0.00003. The difference is taken in Real, before narrowing.
        return std::fabs(static_cast<double>(a - b)) <=
               1e-9 * std::fmax(1.0, std::fabs(static_cast<double>(a)));
    };
    std::size_t stationPoints = 0;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Compares with the last record kept, not the last one read, so several repeats in a row
        // are all held against the same station.
        const PointRecord* station = kept > 0 && stations[kept - 1] ? &records[kept - 1] : nullptr;
        if (station != nullptr && !stations[i] && records[i].Name == station->Name &&
            near(records[i].X, station->X) && near(records[i].Y, station->Y) &&
            near(records[i].Z, station->Z)) {
            ++stationPoints;
            continue;
        }
        if (kept != i) {
            records[kept] = std::move(records[i]);
            stations[kept] = stations[i];
        }
        ++kept;
    }
    records.resize(kept);
    stations.resize(kept);
    MapPoints points = MakeMapPoints(std::move(records), std::move(stations));
    // Set only now because MakeMapPoints returns a fresh object whose count is zero.
    points.StationPoints = stationPoints;
    return points;
}

std::string NoPointsMessage(InstrumentKind kind) {
    return std::string("No points in the received lines (") + InstrumentCaption(kind) + ")";
}

std::string_view LabelText(const PointRecord& point) {
    // The result points into the record's own name, so it must not outlive the record.
    return std::string_view(point.Name).substr(0, kMaxLabelBytes);
}

std::string PointSummary(const PointRecord& point, char decimalSeparator) {
    std::string text(LabelText(point));
    const struct {
        const char* caption;
        Real value;
    } fields[] = {{"\nX ", point.X}, {"\nY ", point.Y}, {"\nZ ", point.Z}};
    for (const auto& field : fields) {
        text += field.caption;
        AppendFixed(text, field.value, 3, decimalSeparator);
    }
    text += "\nCode ";
    text += std::string_view(point.Code).substr(0, kMaxLabelBytes);
    return text;
}
