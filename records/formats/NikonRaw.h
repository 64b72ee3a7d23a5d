#pragma once
// Nikon RAW (V2.00): comma-separated records whose first field is the record
// type. This unit holds every fact of the format: the coordinate records UP
// (uploaded), MP (manual), CC (calculated) and RE (resection),
// "type,point,id,northing,easting,elevation,code", which give a point with X
// the easting, Y the northing and Z the elevation, the code all that follows
// the sixth comma, commas included (MC, a measured point's coordinates,
// alike); the comments that name units and the coordinates' order; the
// station records and the shots. Numbers are written with "." whatever the
// locale, since "," separates the fields.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
// line after the time, commas included. "F1"/"F2" (the backsight shot of a
// station set-up, on face 1 or 2) have the fields of "SS" without the code;
// Backsight is set for them.
struct NikonShot {
    std::string_view Name;
    NumberField TargetHeight, SlopeDistance, Horizontal, Zenith;
    std::string_view Code;
    bool Backsight = false;
};

// A comment "CO,Angle Units: ..." naming the angle unit: "DDDMMSS" (written
// DDD.MMSS), "Gons", "Degrees" (decimal), "Mils"; Angle nullopt for a unit
// the program does not know.
struct NikonAngleUnits {
    std::optional<AngleUnit> Angle;
};

// A comment "CO,Zero VA: ..." (other makers write "CO,VA: ...") naming where
// the vertical angle is 0: "Zenith" (the angles are zenith angles), "Horizon"
// or "Compass" (0 at the horizon, upwards positive: the zenith angle is a
// quarter circle less the angle). FromHorizon nullopt for a name the program
// does not know.
struct NikonVerticalZero {
    std::optional<bool> FromHorizon;
};

// A comment "CO,Coord Order: ..." naming the order of the coordinate
// records' two plane coordinates: "NEZ" (northing first, Nikon's own) or
// "ENZ" (easting first, as other makers' instruments write this format).
// EastingFirst nullopt for an order the program does not know.
struct NikonCoordOrder {
    std::optional<bool> EastingFirst;
};

using NikonRecord = std::variant<std::monostate, NikonStation, NikonShot, NikonAngleUnits,
                                 NikonVerticalZero, NikonCoordOrder>;

// The set-up or observation record `line` holds; monostate for any other line
// (coordinate records, other comments, stakeouts).
NikonRecord ReadNikonRecord(std::string_view line, char decimalSeparator);

// Nikon RAW: "CO" unit and order comments, coordinate records (station
// coordinates by name), "ST" stations, "SS" and "CP" shots, "F1"/"F2"
// backsight shots. X is the easting, Y the northing, as the coordinate
// records give them. Shots before any station are computed from a station at
// 0, 0, 0 with the readings as azimuths (instruments write such dumps with
// "CO,HA Raw data: Azimuth"). A backsight shot is checked against the
// coordinates of the station's backsight point.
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
    ObservationLine TakeStation(const NikonStation& station);
    ObservationLine Observe(const NikonShot& shot);

    static constexpr char m_separator = '.';
    std::optional<AngleUnit> m_angle = AngleUnit::DegreesSexagesimal;
    // Vertical angles from the horizon, not the zenith; nullopt: not known.
    std::optional<bool> m_verticalFromHorizon = false;
    std::optional<bool> m_eastingFirst = false;  // nullopt: an order not known
    NamedPoints m_points;
    bool m_keepNames = true;
    bool m_haveStation = false;
    bool m_stationWithoutCoordinates = true;
    ObservationFault m_stationFault = ObservationFault::None;
    StationSetup m_station;
    std::uint32_t m_setUp = 0;
    std::string m_stationName, m_backsightName;
    std::optional<Position> m_backsightAt;  // the backsight point's coordinates
};

// The instrument table's reader: coordinate records, and the points of the
// stations' shots beside them.
std::unique_ptr<LineReader> MakeNikonRawReader(char decimalSeparator,
                                               const ReadChoices& choices = {});
