#pragma once
// Sokkia SDR33: one record per line, a 4-character header (two digits of
// record type, two characters of derivation code: "08TP", "09F1") and then
// 16-character fields from column 5. This unit holds every fact of the
// format: the coordinate records "08..", the set-up records (header "00NM",
// instrument "01", station "02", target height "03", backsight "07"), the
// observations "09..", and the "08TP" records the upload writes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "FixedFieldReader.h"
#include "KnownPoints.h"
#include "NamedPoints.h"
#include "NumberField.h"
#include "Observation.h"
#include "ObservingReader.h"
#include "PointRecord.h"

// Every field of a record is this wide; the first starts in column 5.
constexpr std::size_t kSdrFieldWidth = 16;

// ---- Coordinate records.

// "08" with any derivation code (TP, KI keyed in, CO computed, ...): name
// 5-20, X 21-36, Y 37-52, Z 53-68, code 69-84, each trimmed. nullopt for any
// other line.
std::optional<PointFields> SdrCoordinateFields(std::string_view line);

// Whether `line` begins with a record header: two digits of record type and
// two capitals or digits of derivation code ("08TP", "00NM", "09F1").
bool IsSdrRecord(std::string_view line);

// ---- Set-up and observation records.

// "00NM" header: column 41 the angle unit (1 degrees, 2 gon, 4 mil), column
// 42 the distance unit (1 metre, 2 feet), column 45 the coordinate order
// (1 northing first, 2 easting first). Angle is nullopt for a digit the
// program does not know; degrees are decimal degrees ("210.14861111"), as
// instruments write them.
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

// The set-ups and observations of a dump. Angles in degrees are decimal
// degrees. Computed points are written in the header's coordinate order, as
// the dump's "08" records. An observation of a point that a coordinate record
// ("08") has given since the station record is not computed again:
// instruments set to record both write the point once as coordinates, and
// the file gets it once. Observations before any station are computed from a
// station at 0, 0, 0 with the readings as azimuths. A station with
// coordinates is a point of the file too, the first time its name comes,
// unless a coordinate record of that name came before. The observation from
// a station to the point its "07" record names as the backsight is checked
// against the coordinates the dump gave that point.
class SdrObservationReader {
  public:
    explicit SdrObservationReader(char decimalSeparator) : m_separator(decimalSeparator) {}
    // Whether `line` may be a set-up record (header, station, target height,
    // backsight) or a coordinate record that a later line may look up: the
    // lines Advance takes.
    bool MayChangeState(std::string_view line) const noexcept;
    // Takes a set-up record into the reader; any other line costs a look at
    // its first characters.
    void Advance(std::string_view line);
    // Advance, and what the line gives.
    ObservationLine Read(std::string_view line);

  private:
    ObservationLine Observe(const SdrObservation& obs);

    char m_separator;
    std::optional<AngleUnit> m_angle = AngleUnit::DegreesDecimal;
    bool m_header = false;  // a "00NM" header named the units
    // Vertical angles from the horizon ("01" record), not the zenith;
    // nullopt: not known.
    std::optional<bool> m_verticalFromHorizon = false;
    bool m_eastingFirst = false;
    bool m_haveStation = false;
    bool m_stationWithoutCoordinates = true;
    bool m_stationFault = false;  // the station record held a bad number
    StationSetup m_station;
    std::uint32_t m_setUp = 0;
    std::string m_stationName;
    std::string m_backsight;  // the point the station's "07" record names
    double m_targetHeight = 0;
    NamedPoints m_givenSinceStation;  // coordinate records since the station
    KnownPoints m_known;              // coordinate records and stations by name
    KnownPoints m_stationPoints;      // stations given as points
};

// The instrument table's reader: coordinate records, and the points of the
// observations beside them.
std::unique_ptr<LineReader> MakeSokkiaSdrReader(char decimalSeparator,
                                                const ReadChoices& choices = {});

// ---- The upload: "08TP" coordinate records.

// `value` with four decimals, then spaces up to 16 characters. Never cut.
std::string FormatSdrNumber(Real value, char decimalSeparator);

// `text` trimmed, then spaces up to `width` characters. Never cut.
std::string PadRight(std::string_view text, std::size_t width);

// "08TP", `name` right-aligned in 16 columns, then `x`, `y`, `z` and `code` as
// given, each followed by spaces up to 16 characters. A longer field is
// written whole and moves the columns after it. No line break.
std::string ComposeSdrRecord(std::string_view name, std::string_view x, std::string_view y,
                             std::string_view z, std::string_view code);

// ComposeSdrRecord of the name, X, Y, Z with four decimals and the code
// trimmed. 84 characters when every field fits; no line break.
std::string ComposeUploadRecord(const PointRecord& point, char decimalSeparator);
