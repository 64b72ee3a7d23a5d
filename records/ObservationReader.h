#pragma once
// Readers of the observations in a dump: each carries what the set-up records
// said (units, station, orientation, target height) from line to line, and
// turns each observation into a point with ComputeObservedPoint. A reader is
// a value: a copy carries on from where the original stood, so a dump can be
// read in blocks, each from a copy of the reader as it stood at the block's
// start. Advance is the cheap step that only follows the set-up records.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Observation.h"

// What one line of a dump gives, read for its observations.
struct ObservationLine {
    enum class Kind {
        None,     // no set-up or observation of this reader
        Station,  // a station record: where the instrument stood (for the map)
        Point,    // an observation computed into a point
        Failed,   // an observation that gave no point: Fault says why
    };
    Kind kind = Kind::None;
    // The point's or station's name and code: views into the line (a GSI
    // code from a code block before it: into the reader, until its next Read).
    std::string_view Name, Code;
    // X and Y as the format's coordinate records give them; Z the height.
    double X = 0, Y = 0, Z = 0;
    // The station had no coordinates: it stood at 0, 0, 0.
    bool StationWithoutCoordinates = false;
    ObservationFault Fault = ObservationFault::None;
};

class LineReader;

// The readers of the instrument table for the formats with observations:
// the coordinate records as `coordinates` reads them, and the set-ups and
// observations of the format, in the order of the lines.
std::unique_ptr<LineReader> MakeSokkiaObservingReader(char decimalSeparator);
std::unique_ptr<LineReader> MakeLeicaObservingReader(char decimalSeparator);
std::unique_ptr<LineReader> MakeNikonObservingReader(char decimalSeparator);

// The coordinates of points by name, as a reader met them; copies share what
// was there when they were made and add on their own. Adding keeps the texts
// (a dump of a million coordinate records must not wait for a million
// numbers read on one thread); finding reads them.
class NamedPoints {
  public:
    struct Coordinates {
        double Northing = 0, Easting = 0, Height = 0;
    };
    void Add(std::string_view name, std::string_view northing, std::string_view easting,
             std::string_view height);
    // The last coordinates added under `name`, read with ".": nullopt where
    // there are none, or the northing or easting is not a number (a blank
    // height is 0).
    std::optional<Coordinates> Find(std::string_view name) const;
    // Whether anything was added under `name`.
    bool Has(std::string_view name) const;

  private:
    struct Chunk {
        // Name hash and the offset of "northing,easting,height\n" in texts,
        // in the order added: an append costs next to nothing, and the
        // rare station looks back through them.
        std::vector<std::pair<std::uint64_t, std::uint32_t>> Index;
        std::string Texts;
    };
    static constexpr std::size_t kChunkBytes = std::size_t(1) << 18;
    // Chunks from the oldest; one that another copy shares is never changed.
    std::vector<std::shared_ptr<Chunk>> m_chunks;
};

// Sokkia SDR33: "00NM" header units, "02" stations, "03" target heights,
// "07" backsights, "09" observations. Computed points are written in the
// header's coordinate order, as the dump's "08" records. An observation of a
// point that a coordinate record ("08") has given since the station record
// is not computed again: instruments set to record both write the point
// once as coordinates, and the file gets it once.
class SdrObservationReader {
  public:
    explicit SdrObservationReader(char decimalSeparator) : m_separator(decimalSeparator) {}
    // Whether `line` may be a set-up record (header, station, target height,
    // backsight) or, once a station stands, a coordinate record: the lines
    // Advance takes.
    bool MayChangeState(std::string_view line) const noexcept;
    // Takes a set-up record into the reader; any other line costs a look at
    // its first characters.
    void Advance(std::string_view line);
    // Advance, and what the line gives.
    ObservationLine Read(std::string_view line);

  private:
    char m_separator;
    std::optional<AngleUnit> m_angle = AngleUnit::DegreesSexagesimal;
    // Vertical angles from the horizon ("01" record), not the zenith;
    // nullopt: not known.
    std::optional<bool> m_verticalFromHorizon = false;
    bool m_eastingFirst = false;
    bool m_haveStation = false;
    bool m_stationWithoutCoordinates = false;
    bool m_stationFault = false;  // the station record held a bad number
    StationSetup m_station;
    double m_targetHeight = 0;
    NamedPoints m_givenSinceStation;  // coordinate records since the station
};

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

// Leica GSI (GSI8 and GSI16 lines of words): station coordinates 84/85/86
// (easting, northing, height), instrument height 88 and target height 87
// carried from line to line; a line with a horizontal reading 21, zenith
// angle 22 and slope distance 31 (or horizontal distance 32 with height
// difference 33) is an observation, named by word 11, coded by word 71 or a
// the last code block (41) before it. A line with coordinate words 81-83 is a
// coordinate record, not an observation. Before any station words the
// station stands at 0, 0, 0. X is the easting, Y the northing.
class GsiObservationReader {
  public:
    explicit GsiObservationReader(char decimalSeparator = '.') { (void)decimalSeparator; }
    // Whether `line` may hold a code block or station, instrument or target
    // words (41, 84-88): a look at each word's index only.
    static bool MayChangeState(std::string_view line) noexcept;
    void Advance(std::string_view line);
    ObservationLine Read(std::string_view line);

  private:
    // A length as given, with its unit (metres or feet), or why it is none.
    struct Length {
        double Value = 0;
        bool Feet = false;
        ObservationFault Fault = ObservationFault::None;
    };
    std::optional<Length> m_easting, m_northing, m_height;
    std::optional<Length> m_instrumentHeight, m_targetHeight;
    // The code of the code block read last, for the measurement after it.
    std::string m_blockCode;
};
