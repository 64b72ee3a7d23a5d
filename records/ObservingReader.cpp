#include "ObservingReader.h"

ObservationLine FailedObservation(std::string_view name, std::string_view code,
                                  ObservationFault fault) {
    ObservationLine out;
    out.kind = ObservationLine::Kind::Failed;
    out.Name = name;
    out.Code = code;
    out.Fault = fault;
    return out;
}

ObservationLine ComputedObservation(const StationSetup& station, bool withoutCoordinates,
                                    const Shot& shot, std::string_view name, std::string_view code,
                                    bool eastingFirst) {
    const ObservedPoint p = ComputeObservedPoint(station, shot);
    if (p.Fault != ObservationFault::None) return FailedObservation(name, code, p.Fault);
    ObservationLine out;
    out.kind = ObservationLine::Kind::Point;
    out.Name = name;
    out.Code = code;
    out.X = eastingFirst ? p.At.Easting : p.At.Northing;
    out.Y = eastingFirst ? p.At.Northing : p.At.Easting;
    out.Z = p.At.Height;
    out.StationWithoutCoordinates = withoutCoordinates;
    return out;
}

ObservationLine StationObservation(std::string_view name, std::string_view code,
                                   const StationSetup& station, bool withoutCoordinates,
                                   bool eastingFirst) {
    ObservationLine out;
    out.kind = ObservationLine::Kind::Station;
    out.Name = name;
    out.Code = code;
    out.X = eastingFirst ? station.Easting : station.Northing;
    out.Y = eastingFirst ? station.Northing : station.Easting;
    out.Z = station.Height;
    out.StationWithoutCoordinates = withoutCoordinates;
    return out;
}

ObservationFault ShotFieldFault(const NumberField& distance, const NumberField& zenith,
                                const NumberField& horizontal, const NumberField& targetHeight) {
    if (distance.IsBad() || zenith.IsBad() || horizontal.IsBad() || targetHeight.IsBad())
        return ObservationFault::NotANumber;
    if (distance.IsBlank()) return ObservationFault::NoDistance;
    if (zenith.IsBlank()) return ObservationFault::NoZenith;
    if (horizontal.IsBlank()) return ObservationFault::NoHorizontal;
    return ObservationFault::None;
}

LinePoint& AppendObservedPoint(const ObservationLine& got, std::vector<LinePoint>& points) {
    LinePoint& point = points.emplace_back();
    point.Name = got.Name;
    point.Code = got.Code;
    point.FromText = false;
    point.X = got.X;
    point.Y = got.Y;
    point.Z = got.Z;
    point.Origin =
        got.kind == ObservationLine::Kind::Station ? PointOrigin::Station : PointOrigin::Observed;
    point.StationWithoutCoordinates = got.StationWithoutCoordinates;
    point.SetUp = got.SetUp;
    point.SetUpName = got.SetUpName;
    point.Feet = got.Feet;
    return point;
}
