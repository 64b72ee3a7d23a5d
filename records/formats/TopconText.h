#pragma once
// Topcon text raw (the GTS-7 form that GTS-700, GPT-7000 and TopSURV write):
// one record a line, the record tag in columns 1-8 (some dumps write a comma
// right after the tag instead), then comma-separated fields. This unit holds
// every fact of the format: the units record, the header records that give
// no point, the station and backsight records with the XYZ record that gives
// the coordinates of the one just before it, the target headers and the
// measurement lines. Numbers are written with "." whatever the locale, since
// "," separates the fields.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "KnownPoints.h"
#include "LineReader.h"
#include "NumberField.h"
#include "Observation.h"
#include "ObservingReader.h"

// The record tags, which a reader of comma-separated points would take for
// names; ended by nullptr.
extern const char* const kTopconTags[];

// Whether `line` is a record of the format: a tag the format knows, then
// blanks or a comma (or nothing).
bool IsTopconRecord(std::string_view line);

// A record cut into its tag and the text of its fields (after the blanks
// that pad the tag, or the comma right after it). nullopt for a line that
// is not a record of the format.
struct TopconRecord {
    std::string_view Tag;
    std::string_view Fields;
};
std::optional<TopconRecord> CutTopconRecord(std::string_view line);

// "UNITS d,a": the distance letter ("M" metre, "F" foot) and the angle
// letter ("D" degrees written DDD.MMSS, "G" gon), either case. nullopt for a
// letter the program does not know.
struct TopconUnits {
    std::optional<bool> Feet;
    std::optional<AngleUnit> Angle;
};
TopconUnits ReadTopconUnits(std::string_view fields);

// Topcon text raw: "UNITS" sets the units for what follows; "STN point,
// instrument height,code" opens a station, standing on the coordinates of
// the "XYZ" record right after it or, without one, on those the dump gave
// that point before (0, 0, 0 without either); "BKB point,azimuth,reading"
// orients it, an "XYZ" after it giving the backsight point's coordinates;
// "BS", "FS" and "SS" name the target (point, target height, code) of the
// measurement line after them ("HV" reading and zenith angle, "SD" reading,
// zenith angle and slope distance, "HD" reading, horizontal distance and
// height difference). "FS" and "SS" give points; "BS" gives none, and is
// checked against the coordinates the dump gave its point. XYZ is taken as
// easting, northing, elevation, and points are written in that order. A
// station with its own XYZ is a point of the file the first time its name
// comes. Before any "UNITS" angles are DDD.MMSS, and the lines that use them
// say so. Lengths are taken in the dump's unit, metres or feet, never
// converted.
class TopconObservationReader {
  public:
    explicit TopconObservationReader(char decimalSeparator) : m_separator(decimalSeparator) {}
    // Whether `line` is a set-up record, or any record while a station waits
    // to be shown or an XYZ record may follow.
    bool MayChangeState(std::string_view line) const noexcept;
    void Advance(std::string_view line);
    ObservationLine Read(std::string_view line);

  private:
    enum class Before : std::uint8_t { Other, Station, Backsight };
    enum class Target : std::uint8_t { None, Backsight, Shot };

    ObservationLine Take(const TopconRecord& record);
    ObservationLine TakeStation(std::string_view fields);
    ObservationLine TakeCoordinates(std::string_view fields);
    ObservationLine TakeBacksight(std::string_view fields);
    ObservationLine TakeTarget(std::string_view tag, std::string_view fields);
    ObservationLine Measure(std::string_view tag, std::string_view fields);
    // The station as the map shows it, named from copies that outlive the
    // station record.
    ObservationLine ShowStation();
    void Orient();
    // A coordinate text in the program's decimal separator.
    std::string_view PointText(std::string_view field, int which);

    char m_separator;
    std::optional<AngleUnit> m_angle = AngleUnit::DegreesSexagesimal;
    bool m_unitsGiven = false;
    bool m_feet = false;  // UNITS named feet
    Before m_before = Before::Other;

    bool m_haveStation = false;
    bool m_stationPending = false;  // opened, not yet shown
    bool m_stationWithoutCoordinates = true;
    ObservationFault m_stationFault = ObservationFault::None;
    StationSetup m_station;
    std::uint32_t m_setUp = 0;
    std::string m_stationName, m_stationCode;
    std::string m_shownName, m_shownCode;

    std::string m_backsightName;
    NumberField m_backsightAzimuth, m_backsightReading;
    ObservationFault m_orientFault = ObservationFault::None;

    Target m_target = Target::None;
    std::string m_targetName, m_targetCode;
    double m_targetHeight = 0;
    bool m_targetHeightBad = false;

    KnownPoints m_known;          // coordinates the dump gave, by name
    KnownPoints m_stationPoints;  // stations written as points
    std::string m_texts[3];
};

// The instrument table's reader: the points of the stations and shots.
std::unique_ptr<LineReader> MakeTopconTextReader(char decimalSeparator,
                                                 const ReadChoices& choices = {});
