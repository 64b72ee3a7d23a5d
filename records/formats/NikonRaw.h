#pragma once
// Nikon RAW (V2.00): comma-separated records whose first field is the record
// type. This unit holds every fact of the format: the coordinate records UP
// (uploaded), MP (manual), CC (calculated) and RE (resection),
// "type,point,id,northing,easting,elevation,code", which give a point with X
// the easting, Y the northing and Z the elevation, the code all that follows
// the sixth comma, commas included; the comments that name units; the
// station records and the shots. Numbers are written with "." whatever the
// locale, since "," separates the fields.

#include <memory>
#include <optional>
#include <string_view>
#include <variant>

#include "LineReader.h"
#include "NamedPoints.h"
#include "NumberField.h"
#include "Observation.h"
#include "ObservingReader.h"

// Whether `line` is a record of the format: its type one the format knows.
bool IsNikonRecord(std::string_view line);

// The record types, which a reader of comma-separated points would take for
// names; ended by nullptr.
extern const char* const kNikonTags[];

// Whether `type` (the text before the first comma) is a coordinate record's.
bool IsNikonCoordinateType(std::string_view type);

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

// Nikon RAW: "CO" angle unit comments, coordinate records (station
// coordinates by name), "ST" stations, "SS" and "CP" shots. X is the easting,
// Y the northing, as the coordinate records give them.
class NikonObservationReader {
  public:
    // Numbers are written with "." whatever the locale: "," separates fields.
    explicit NikonObservationReader(char decimalSeparator = '.') { (void)decimalSeparator; }
    // Whether `line` is a coordinate, station or comment record.
    static bool MayChangeState(std::string_view line) noexcept;
    void Advance(std::string_view line);
    // A copy that reads only `block` keeps no names where no station follows.
    void WillReadOnly(std::string_view block);
    ObservationLine Read(std::string_view line);

  private:
    ObservationLine TakeStation(std::string_view line);

    static constexpr char m_separator = '.';
    std::optional<AngleUnit> m_angle = AngleUnit::DegreesSexagesimal;
    // Vertical angles from the horizon, not the zenith; nullopt: not known.
    std::optional<bool> m_verticalFromHorizon = false;
    NamedPoints m_points;
    bool m_keepNames = true;
    bool m_haveStation = false;
    bool m_stationWithoutCoordinates = false;
    ObservationFault m_stationFault = ObservationFault::None;
    StationSetup m_station;
};

// The instrument table's reader: coordinate records, and the points of the
// stations' shots beside them.
std::unique_ptr<LineReader> MakeNikonRawReader(char decimalSeparator,
                                               const ReadChoices& choices = {});
