#pragma once
// Points from what a total station measured: a station set up over a point,
// an orientation, and shots of horizontal reading, zenith angle and distance.
// Plain numbers in, a position out; every format's reader turns its fields
// into these and calls ComputeObservedPoint, so the geometry is written once.

#include <optional>

// The angle units instruments record. A full circle is 400 gon, 360 degrees
// or 6400 mil; DegreesSexagesimal is written DDD.MMSS (87.1234 is 87 deg
// 12 min 34 s, further digits tenths of seconds and less).
enum class AngleUnit { Gon, DegreesDecimal, DegreesSexagesimal, Mil };

// Whether `value`, written DDD.MMSS, has 60 or more minutes or seconds: a
// value impossible in the unit (it may be decimal degrees).
bool IsImpossibleSexagesimal(double value);

// `value` in `unit` as radians. A negative value is the negative of its
// magnitude's angle. Not finite in, not finite out.
double AngleToRadians(double value, AngleUnit unit);

// An orientation of the horizontal circle: the reading taken on a backsight
// of known azimuth. Radians.
struct Orientation {
    double BacksightAzimuth = 0;
    double BacksightReading = 0;
};

// The station as the shots need it: the point the instrument stands over and
// the instrument's height above it. Without an orientation the readings are
// azimuths themselves.
struct StationSetup {
    double Northing = 0;
    double Easting = 0;
    double Height = 0;
    double InstrumentHeight = 0;
    std::optional<Orientation> Orient;
};

// One shot. Angles in radians, distances and heights in the unit of the
// station's coordinates. Either a slope distance with the zenith angle, or a
// horizontal distance with the height difference from the instrument's axis
// to the target (HeightDifference set; the zenith angle is then not used).
struct Shot {
    double HorizontalReading = 0;
    double Zenith = 0;
    double Distance = 0;
    std::optional<double> HeightDifference;
    double TargetHeight = 0;
};

struct Position {
    double Northing = 0;
    double Easting = 0;
    double Height = 0;
};

// Why an observation gave no point.
enum class ObservationFault {
    None,
    NoStation,     // an observation before any station
    NoDistance,    // the distance is blank, zero or negative
    NoZenith,      // the zenith angle is blank
    NoHorizontal,  // the horizontal reading is blank
    NotANumber,    // a field holds something that is not a number
    UnknownUnit,   // a unit code the program does not know
    OutOfRange,    // a value, or the point computed, is not finite or too large
    MixedUnits,    // a shot's lengths are partly in metres, partly in feet
};

// The operator's words for `fault`: "no distance", "no zenith angle", ...;
// "" for None.
const char* ObservationFaultText(ObservationFault fault);

struct ObservedPoint {
    Position At;
    ObservationFault Fault = ObservationFault::None;  // None when At holds the point
};

// The point `shot` hits from `station`:
//   azimuth = backsight azimuth + (reading - backsight reading), or the reading;
//   horizontal distance = slope distance * sin(zenith);
//   easting += HD * sin(azimuth), northing += HD * cos(azimuth);
//   height = station height + instrument height + slope distance * cos(zenith)
//            - target height.
// No correction for the earth's curvature or refraction: the instruments apply
// their own. Fault NoDistance for a distance that is not above zero,
// OutOfRange when an input or the result is not finite, or a coordinate of
// the result is 1e12 or more in size.
ObservedPoint ComputeObservedPoint(const StationSetup& station, const Shot& shot);

// A measured backsight against the backsight point's known position: with a
// distance (shot.Distance above zero), how far the point as measured lies
// from the known one; sighted by angle only (no distance), the measured
// direction less the direction from the station to the known point,
// radians in (-pi, pi]. Neither where a value is not finite or the station
// stands on the known point.
struct Misclosure {
    std::optional<double> Distance;
    std::optional<double> Angle;
};
Misclosure BacksightMisclosure(const StationSetup& station, const Shot& shot,
                               const Position& known);

// The azimuth of a reading taken from `station`: the orientation applied, or
// the reading itself where the station has none. Radians, not reduced.
double AzimuthOfReading(const StationSetup& station, double reading);
