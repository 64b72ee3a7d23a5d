#include "Observation.h"

#include <cmath>
#include <numbers>

double AngleToRadians(double value, AngleUnit unit) {
    constexpr double pi = std::numbers::pi;
    switch (unit) {
        case AngleUnit::Gon:
            return value * (pi / 200);
        case AngleUnit::DegreesDecimal:
            return value * (pi / 180);
        case AngleUnit::Mil:
            return value * (pi / 3200);
        case AngleUnit::DegreesSexagesimal: {
            if (!std::isfinite(value)) return value;
            const double magnitude = std::fabs(value);
            const double degrees = std::floor(magnitude);
            const double minutesAndSeconds = (magnitude - degrees) * 100;
            // 87.12 is held as 87.1199999...: a minute just below a whole one
            // is that whole minute, not 11 minutes and 99.99 seconds.
            const double minutes = std::floor(minutesAndSeconds + 1e-7);
            const double seconds = std::fmax(0.0, (minutesAndSeconds - minutes) * 100);
            const double decimal = degrees + minutes / 60 + seconds / 3600;
            return (value < 0 ? -decimal : decimal) * (pi / 180);
        }
    }
    return value;
}

bool IsImpossibleSexagesimal(double value) {
    if (!std::isfinite(value)) return false;
    const double magnitude = std::fabs(value);
    const double minutesAndSeconds = (magnitude - std::floor(magnitude)) * 100;
    // As AngleToRadians takes them: 87.12 is 87 deg 12 min, not 11 min 99.99 s.
    const double minutes = std::floor(minutesAndSeconds + 1e-7);
    const double seconds = (minutesAndSeconds - minutes) * 100;
    return minutes >= 60 || seconds >= 60 - 1e-5;
}

const char* ObservationFaultText(ObservationFault fault) {
    switch (fault) {
        case ObservationFault::None:
            return "";
        case ObservationFault::NoStation:
            return "no station";
        case ObservationFault::NoDistance:
            return "no distance";
        case ObservationFault::NoZenith:
            return "no zenith angle";
        case ObservationFault::NoHorizontal:
            return "no horizontal reading";
        case ObservationFault::NotANumber:
            return "a field is not a number";
        case ObservationFault::UnknownUnit:
            return "unit not understood";
        case ObservationFault::OutOfRange:
            return "a value out of range";
        case ObservationFault::MixedUnits:
            return "metres and feet mixed";
    }
    return "";
}

ObservedPoint ComputeObservedPoint(const StationSetup& station, const Shot& shot) {
    ObservedPoint result;
    if (std::isnan(shot.Distance) || !(shot.Distance > 0)) {
        result.Fault =
            std::isnan(shot.Distance) ? ObservationFault::OutOfRange : ObservationFault::NoDistance;
        return result;
    }
    const double azimuth = AzimuthOfReading(station, shot.HorizontalReading);
    double horizontal = 0;
    double vertical = 0;
    if (shot.HeightDifference) {
        horizontal = shot.Distance;
        vertical = *shot.HeightDifference;
    } else {
        horizontal = shot.Distance * std::sin(shot.Zenith);
        vertical = shot.Distance * std::cos(shot.Zenith);
    }
    result.At.Easting = station.Easting + horizontal * std::sin(azimuth);
    result.At.Northing = station.Northing + horizontal * std::cos(azimuth);
    result.At.Height = station.Height + station.InstrumentHeight + vertical - shot.TargetHeight;
    // Beyond a million kilometres a double no longer holds the millimetres
    // the files write (a 16-digit distance gives 5.7e15 and a made-up third
    // decimal): such a point is not one anyone measured.
    constexpr double kLargest = 1e12;
    if (!(std::fabs(result.At.Easting) < kLargest) || !(std::fabs(result.At.Northing) < kLargest) ||
        !(std::fabs(result.At.Height) < kLargest)) {
        result.At = {};
        result.Fault = ObservationFault::OutOfRange;
    }
    return result;
}

double AzimuthOfReading(const StationSetup& station, double reading) {
    if (!station.Orient) return reading;
    return station.Orient->BacksightAzimuth + (reading - station.Orient->BacksightReading);
}

Misclosure BacksightMisclosure(const StationSetup& station, const Shot& shot,
                               const Position& known) {
    Misclosure out;
    if (shot.Distance > 0) {
        const ObservedPoint measured = ComputeObservedPoint(station, shot);
        if (measured.Fault != ObservationFault::None) return out;
        const double d =
            std::hypot(measured.At.Easting - known.Easting, measured.At.Northing - known.Northing);
        if (std::isfinite(d)) out.Distance = d;
        return out;
    }
    const double de = known.Easting - station.Easting;
    const double dn = known.Northing - station.Northing;
    if (!std::isfinite(de) || !std::isfinite(dn) || (de == 0 && dn == 0)) return out;
    const double difference =
        std::remainder(AzimuthOfReading(station, shot.HorizontalReading) - std::atan2(de, dn),
                       2 * std::numbers::pi);
    if (std::isfinite(difference)) out.Angle = difference;
    return out;
}
