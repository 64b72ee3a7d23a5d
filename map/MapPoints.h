#pragma once
// The points a map shows: the records of the received lines whose
// coordinates a double can hold, with their X and Y as doubles.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "PointRecord.h"

// The smallest rectangle holding every point, in the records' X and Y.
struct MapBounds {
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
};

struct MapPoints {
    std::vector<PointRecord> Records;  // in the order of the lines
    std::vector<double> X, Y;          // Records[i].X and .Y as doubles
    // Records[i] is a station observations were made from (a triangle on
    // the map), not a point (a cross). Empty when there are none.
    std::vector<bool> Stations;
    // Stations that are points of the file too: drawn once, as the station.
    std::size_t StationPoints = 0;
    MapBounds Bounds;  // meaningless while empty()

    bool empty() const { return Records.empty(); }
    std::size_t size() const { return Records.size(); }
    // The points a file would get: the records that are no station, and the
    // stations that are points.
    std::size_t PointCount() const {
        std::size_t stations = 0;
        for (const bool station : Stations) stations += station ? 1 : 0;
        return Records.size() - stations + StationPoints;
    }
};

// The points of `records` whose X, Y and Z all fit a double (as the DXF export
// draws them), in their order.
MapPoints MakeMapPoints(std::vector<PointRecord> records);
// The same, with `stations` flagging the records that are stations.
MapPoints MakeMapPoints(std::vector<PointRecord> records, std::vector<bool> stations);

// Whether point `index` of `points` is a station.
inline bool IsStation(const MapPoints& points, std::size_t index) {
    return index < points.Stations.size() && points.Stations[index];
}

// The points and stations of ReadPointsAndStations(text, kind, decimalSeparator).
MapPoints LoadMapPoints(std::string_view text, InstrumentKind kind, char decimalSeparator);

// What the map shows in place of an empty drawing:
// "No points in the received lines (Sokkia)".
std::string NoPointsMessage(InstrumentKind kind);

// A point's name as a label beside its mark: at most kMaxLabelBytes bytes, so
// that a runaway name (a whole line read as a name) stays one short label.
constexpr std::size_t kMaxLabelBytes = 40;
std::string_view LabelText(const PointRecord& point);

// What hovering over a point tells, one field a line, numbers with three
// decimals as the coordinate file writes them:
// "N52\nX 29654.576\nY 30806.140\nZ 178.436\nCode T".
std::string PointSummary(const PointRecord& point, char decimalSeparator);
