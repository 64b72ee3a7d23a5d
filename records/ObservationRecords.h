#pragma once
// The set-up and observation records of the instruments' dumps, cut into
// their fields: the Sokkia SDR33 header, station, target height, backsight
// and observation records, and the Nikon RAW station, sideshot, control shot
// and unit comments. Text in, plain structs out; what they mean together is
// the readers' business, the geometry ComputeObservedPoint's.

#include <optional>
#include <string_view>
#include <variant>

#include "Observation.h"

// A number field of a record: blank, a number, or a text that is not one.
struct NumberField {
    enum class State { Blank, Number, NotANumber };
    State state = State::Blank;
    double value = 0;

    bool IsNumber() const { return state == State::Number; }
};

// `text` trimmed of the characters of code 0 to 32 and read with
// `decimalSeparator` by the program's number rule.
NumberField ReadNumberField(std::string_view text, char decimalSeparator);

// ---- Sokkia SDR33: one record per line, 16-character fields from column 5.

// "00NM" header: column 41 the angle unit (1 degrees, 2 gon, 4 mil), column
// 42 the distance unit (1 metre, 2 feet), column 45 the coordinate order
// (1 northing first, 2 easting first). Angle is nullopt for a digit the
// program does not know; degrees are taken as DDD.MMSS.
struct SdrHeader {
    std::optional<AngleUnit> Angle;
    bool EastingFirst = false;
};

// "01" instrument record (any derivation code): column 51 where vertical
// angles are 0, "1" the zenith, "2" the horizon (upwards positive: the zenith
// angle is a quarter circle less the angle). FromHorizon nullopt for another
// character; a record too short to have column 51 says the zenith.
struct SdrInstrument {
    std::optional<bool> FromHorizon;
};

// "02" station (any derivation code): name 5-20, the two plane coordinates
// in the header's order 21-36 and 37-52, elevation 53-68, instrument height
// 69-84, code 85-100.
struct SdrStation {
    std::string_view Name;
    NumberField First, Second, Elevation, InstrumentHeight;
    std::string_view Code;
};

// "03" target height: the height in 5-20.
struct SdrTargetHeight {
    NumberField Height;
};

// "07" backsight: station 5-20, backsight point 21-36, backsight azimuth
// 37-52, backsight horizontal reading 53-68.
struct SdrBacksight {
    std::string_view Station, Backsight;
    NumberField Azimuth, Reading;
};

// "09" observation ("09F1" face 1, "09F2" face 2, "09MC" mean, any other
// derivation code alike): from station 5-20, to point 21-36, slope distance
// 37-52, zenith angle 53-68, horizontal reading 69-84, code 85-100.
struct SdrObservation {
    std::string_view From, To;
    NumberField SlopeDistance, Zenith, Horizontal;
    std::string_view Code;
};

using SdrRecord = std::variant<std::monostate, SdrHeader, SdrInstrument, SdrStation,
                               SdrTargetHeight, SdrBacksight, SdrObservation>;

// The record `line` holds; monostate for any other line (coordinate records
// "08..", notes, blank lines). The views point into `line`.
SdrRecord ReadSdrRecord(std::string_view line, char decimalSeparator);

// ---- Nikon RAW: comma-separated, the first field the record type.

// "ST,station,station id,backsight point,backsight id,instrument height,
// backsight azimuth,backsight horizontal reading".
struct NikonStation {
    std::string_view Name, Backsight;
    NumberField InstrumentHeight, BacksightAzimuth, BacksightReading;
};

// "SS,point,target height,slope distance,horizontal reading,zenith angle,
// time,code" and "CP,point,point id,target height,slope distance,
// horizontal reading,zenith angle,time,code". The code is the rest of the
// line after the time, commas included.
struct NikonShot {
    std::string_view Name;
    NumberField TargetHeight, SlopeDistance, Horizontal, Zenith;
    std::string_view Code;
};

// A comment "CO,Angle Units: ..." naming the angle unit: "DDDMMSS" (written
// DDD.MMSS), "Gons", "Degrees" (decimal), "Mils"; Angle nullopt for a unit
// the program does not know.
struct NikonAngleUnits {
    std::optional<AngleUnit> Angle;
};

// A comment "CO,Zero VA: ..." naming where the vertical angle is 0: "Zenith"
// (the angles are zenith angles), "Horizon" or "Compass" (0 at the horizon,
// upwards positive: the zenith angle is a quarter circle less the angle).
// FromHorizon nullopt for a name the program does not know.
struct NikonVerticalZero {
    std::optional<bool> FromHorizon;
};

using NikonRecord =
    std::variant<std::monostate, NikonStation, NikonShot, NikonAngleUnits, NikonVerticalZero>;

// The set-up or observation record `line` holds; monostate for any other line
// (coordinate records, other comments, F1/F2 backsight shots, stakeouts).
NikonRecord ReadNikonRecord(std::string_view line, char decimalSeparator);
