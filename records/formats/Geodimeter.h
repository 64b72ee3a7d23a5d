#pragma once
// Geodimeter / Trimble label=value (job and area files of the Geodimeter
// 400/500/600 and Trimble 3300/3600/5600): one item a line, "label=value".
// This unit holds every fact of the format: the labels, the blocks they make,
// the unit label 23, the coordinate reader and the observation reader.
//
// A block starts at label 2 (station), 5 (point) or 62 (reference object);
// the labels after it belong to it, in any order, until the block ends: at
// the next 2, 5 or 62, or at a line that is not "label=value" (a blank line,
// the transfer's end character ">"). A block also ends at the line where it
// holds every label that the two blocks of its kind before it held alike
// (instruments write each block by one sequence), so the last block of a
// dump without an end character gives its point too once that sequence is
// seen twice. Until then a point block ends at the last of 37, 38 and 39
// (written last, as instruments write them), so that an area file of
// coordinates gives its last point.
// Values are written with "." whatever the locale.

#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "LineReader.h"
#include "NamedPoints.h"
#include "NumberField.h"
#include "Observation.h"
#include "ObservingReader.h"

// Whether `line` is an item: a label of one to three digits, "=", a value.
bool IsGeodimeterRecord(std::string_view line);

struct GeodimeterItem {
    int Label = 0;
    std::string_view Value;  // trimmed
};
// The item `line` holds; nullopt for any other line.
std::optional<GeodimeterItem> ReadGeodimeterItem(std::string_view line);

// The units label 23 names, four digits as one description reads them: angle (1 gon, 2 decimal
// degrees, 3 DDD.MMSS, 4 mil), distance (1 metres, 2 feet), temperature, pressure. Angle nullopt
// for a value the program does not know.
struct GeodimeterUnits {
    std::optional<AngleUnit> Angle;
    bool Feet = false;
};
GeodimeterUnits ReadGeodimeterUnits(std::string_view value);

// One block: its kind (the label that started it: 2, 5 or 62; 0 for none)
// and the values of the labels it reads.
struct GeodimeterBlock {
    static constexpr int kLabels = 64;
    int Kind = 0;
    std::string Name;
    std::bitset<kLabels> Has;
    std::string Values[kLabels];
    bool Holds(std::initializer_list<int> labels) const;
    std::string_view Value(int label) const {
        return Has[label] ? std::string_view(Values[label]) : std::string_view();
    }
};

// Follows the blocks of a dump line by line.
class GeodimeterBlocks {
  public:
    // Takes `line`; the block it ended (valid until the next Take), or nullptr.
    const GeodimeterBlock* Take(std::string_view line);

  private:
    void Learn();
    GeodimeterBlock m_current, m_ended;
    bool m_given = false;  // the current block was ended by its last label
    // The labels the last block of each kind (station, point, reference
    // object) held, and whether the one before it held the same: only a
    // sequence seen twice ends a block early.
    std::bitset<GeodimeterBlock::kLabels> m_learned[3];
    bool m_steady[3] = {false, false, false};
};

// Stations (2, 3; 37, 38, 39 or a point of that name met before), reference
// objects (62, 21 its azimuth, 7 the reading on it, and a measurement to it
// checked against its known coordinates), points (5, 4, 6; 7, 8, 9 or 7, 11,
// 10). X is the easting, Y the northing. A point block that holds 37, 38 and
// 39 is a coordinate point (the coordinate reader's), never computed again.
class GeodimeterObservationReader {
  public:
    explicit GeodimeterObservationReader(char decimalSeparator = '.',
                                         const ReadChoices& choices = {});
    static bool MayChangeState(std::string_view line) noexcept;
    // A point's measurement changes nothing a later line reads: it is not
    // computed while only advancing.
    void Advance(std::string_view line) { Take(line, false); }
    ObservationLine Read(std::string_view line) { return Take(line, true); }

  private:
    ObservationLine Take(std::string_view line, bool observe);
    ObservationLine TakeStation(const GeodimeterBlock& block);
    ObservationLine TakeReference(const GeodimeterBlock& block);
    ObservationLine Observe(const GeodimeterBlock& block) const;
    // The angle unit in force and what was assumed for it.
    std::optional<AngleUnit> Angle() const;
    const char* AngleAssumption() const;

    GeodimeterBlocks m_blocks;
    std::optional<AngleUnit> m_chosen;  // the operator's choice
    bool m_unitNamed = false;           // a label 23 was met
    std::optional<AngleUnit> m_named;   // the unit it names
    bool m_feet = false;                // its distance digit names feet
    NamedPoints m_points;
    bool m_haveStation = false;
    bool m_stationWithoutCoordinates = true;
    StationSetup m_station;
    std::uint32_t m_setUp = 0;
    std::string m_stationName;
    double m_targetHeight = 0;  // kept from point to point until a label 6
    ObservationFault m_stationFault = ObservationFault::None;
};

// The instrument table's reader: points with coordinates, and the points of
// the stations' measurements beside them.
std::unique_ptr<LineReader> MakeGeodimeterReader(char decimalSeparator,
                                                 const ReadChoices& choices = {});
