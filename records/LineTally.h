#pragma once
// The one tally of what the lines of a dump gave, for the status line and
// the CLI's words: points of coordinate records, points computed from
// observations, observations that gave none and records that were not read,
// with the first of each named by its line; the checks the dump makes on
// itself (measured backsights against the backsight points' coordinates, a
// point observed twice from one set-up, angles impossible in their unit,
// blocks whose check failed) and what the readers assumed. The exports, the
// map, the window's count and the "read as" hint all count a line with
// CountLine.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "LineReader.h"
#include "NameHashTable.h"

// A backsight is off beyond these: a measured point farther than 0.10 m
// from the known one, a direction more than one minute of arc from the
// direction to it.
constexpr double kBacksightDistanceTolerance = 0.10;
constexpr double kBacksightAngleTolerance = 3.14159265358979323846 / (180 * 60);
// Two observations of one point from one set-up agree within this, in metres.
constexpr double kTwiceObservedTolerance = 0.05;
// A length of these in metres, in the unit of a dump's lengths.
constexpr double InDumpUnit(double metres, bool feet) { return feet ? metres / 0.3048 : metres; }

// An observed point as the twice-observed check needs it.
struct ObservedMark {
    std::uint32_t SetUp = 0;
    std::string_view Name, SetUpName;
    double X = 0, Y = 0, Z = 0;
    bool Feet = false;
};

// What one line gave, counted: the points taken (stations left out), of
// them those computed from observations and those of a station without
// coordinates, the line's outcome, and its first observed point.
struct LineCount {
    std::uint32_t Points = 0;
    std::uint32_t Observed = 0;
    std::uint32_t WithoutCoordinates = 0;
    std::uint32_t SetUps = 0;  // stations set up on the line
    LineOutcome Outcome;       // its views as the result's
    std::optional<ObservedMark> Mark;
};

// Counts `result`, a point where take(point) is true (it was written, or
// would be).
template <class Take>
LineCount CountLine(const LineResult& result, Take&& take) {
    LineCount count;
    count.Outcome = result.Outcome;
    for (const LinePoint& point : result.Points) {
        if (point.Origin == PointOrigin::Station) ++count.SetUps;
        if (!take(point)) continue;
        ++count.Points;
        if (point.Origin != PointOrigin::Observed) continue;
        ++count.Observed;
        if (point.StationWithoutCoordinates) ++count.WithoutCoordinates;
        if (!count.Mark && point.SetUp != 0) {
            count.Mark = ObservedMark{point.SetUp,
                                      point.Name,
                                      point.SetUpName,
                                      static_cast<double>(point.X),
                                      static_cast<double>(point.Y),
                                      static_cast<double>(point.Z),
                                      point.Feet};
        }
    }
    return count;
}

// CountLine taking each point whose values are numbers (PointValues).
LineCount CountLine(const LineResult& result, char decimalSeparator);

// A LineCount that owns the texts its views show, to be kept past the
// reader's next Read (the window keeps one per line that has texts).
class KeptLineCount {
  public:
    explicit KeptLineCount(const LineCount& count);
    KeptLineCount(const KeptLineCount&) = delete;
    KeptLineCount& operator=(const KeptLineCount&) = delete;
    const LineCount& Count() const { return m_count; }
    // Whether `count` shows texts that a KeptLineCount must own.
    static bool HasTexts(const LineCount& count);

  private:
    LineCount m_count;
    std::string m_texts[5];
};

// A backsight as the words name it.
struct BacksightReport {
    std::size_t Line = 0;  // from 1
    std::string Station, Point;
    std::optional<double> Distance, Angle;
    bool Feet = false;  // Distance is in feet
    // How far off it is against its tolerance: above 1 is off.
    double Ratio() const;
    bool Off() const { return Ratio() > 1; }
};

class LineTally {
  public:
    // A tally of a dump from its first line. A tally of a block of lines
    // after others (Following) holds back the observations of the set-up in
    // force at its start, for AddAfter to check against the set-up's earlier
    // observations.
    LineTally() = default;
    static LineTally Following() {
        LineTally tally;
        tally.m_following = true;
        return tally;
    }

    std::size_t Coordinates = 0;  // points of coordinate records
    std::size_t Observed = 0;     // points computed from observations
    // Of Observed, those of a station without coordinates (at 0, 0, 0).
    std::size_t FromStationWithoutCoordinates = 0;
    std::size_t SetUps = 0;  // station set-ups met
    std::size_t NotComputed = 0;
    // The first observation not computed: its line (from 1) and why.
    std::size_t FirstFailedLine = 0;
    std::string FirstReason;  // "no distance"
    // Records of the format that gave no point for a word or field not well
    // formed, or a coordinate without a value, and the first of them: line
    // and why.
    std::size_t NotRead = 0;
    std::size_t FirstNotReadLine = 0;
    std::string FirstNotReadReason;      // "word 81 cut short"
    const char* NotReadRecord = "line";  // "GSI line"
    // Measured backsights checked, in the order of the lines (the first
    // kMaxBacksightsKept kept), the worst of all, and how many were off.
    static constexpr std::size_t kMaxBacksightsKept = 1000;
    std::size_t Backsights = 0;
    std::size_t BacksightsOff = 0;
    std::vector<BacksightReport> BacksightList;
    std::optional<BacksightReport> WorstBacksight;
    // Points observed twice from one set-up whose results differ by more
    // than kTwiceObservedTolerance, and the first of them.
    std::size_t TwiceApart = 0;
    struct TwiceReport {
        std::size_t Line = 0;
        std::string Point, SetUp;
        double Apart = 0;
        bool Feet = false;
    };
    std::optional<TwiceReport> FirstTwice;
    // Angles written DDD.MMSS with 60 or more minutes or seconds.
    std::size_t ImpossibleAngles = 0;
    // Checked blocks: the highest block number met, how many failed and the
    // first that did.
    std::size_t Blocks = 0;
    std::size_t FailedBlocks = 0;
    std::size_t FirstFailedBlock = 0;
    // What the readers assumed, each once, in the order met.
    std::vector<const char*> Assumptions;

    std::size_t Points() const { return Coordinates + Observed; }
    // Adds what line `line` (from 1) gave.
    void Add(std::size_t line, const LineCount& count);
    // Counts an observation on `line` (from 1) not computed for `reason`.
    void CountFailed(std::size_t line, std::string_view reason);
    // Counts a record on `line` (from 1), a `record` ("GSI line"), not read
    // for `reason`.
    void CountNotRead(std::size_t line, std::string_view reason, const char* record);
    // Adds the counts of the lines that follow these.
    void Add(const LineTally& later);
    // The same for counts whose lines were numbered from 1 at the line after
    // `linesBefore` lines: their line numbers are moved on by it.
    void AddAfter(const LineTally& later, std::size_t linesBefore);

  private:
    struct Mark {
        std::size_t Line = 0;
        std::uint32_t SetUp = 0;
        std::uint64_t Name = 0;
        std::string NameText, SetUpName;  // kept for the head only
        double X = 0, Y = 0, Z = 0;
        bool Feet = false;
    };
    struct FirstSeen {
        std::size_t Line;
        double X, Y, Z;
    };
    // The most points of one set-up kept for the twice-observed check.
    static constexpr std::size_t kMaxPointsPerSetUp = 100000;

    void Check(std::size_t line, std::uint32_t setUp, std::uint64_t name, std::string_view nameText,
               std::string_view setUpName, double x, double y, double z, bool feet);
    void NoteTwice(const TwiceReport& report);
    void NoteBacksight(BacksightReport report);
    void NoteAssumption(const char* text);

    bool m_following = false;
    bool m_headOpen = true;  // a following tally still in its first set-up
    std::vector<Mark> m_head;
    std::uint32_t m_setUp = 0;
    NameHashTable<FirstSeen> m_setUpPoints;
};

// The words on the points of a dump read under the instrument `caption`:
// "4 points (Sokkia)" with coordinate records only;
// "45 points (Leica: 12 coordinates, 33 from observations)" with observations;
// "12 points, 8 from observations of a station without coordinates (0, 0, 0)
// (Sokkia: 4 coordinates, 8 from observations)" where some stood at 0, 0, 0;
// then "; 2 observations not computed (line 14: no distance)" where some gave
// no point. Observations that all gave nothing beside points of coordinate
// records (a stray record) leave the words of the coordinates alone. Then
// "; 3 GSI lines not read (line 14: word 81 cut short)" where some were not;
// the backsights ("; backsight S2 to B1: 0.004 m"); a point observed twice
// that disagrees; angles impossible in their unit; blocks that failed their
// check; and what was assumed.
// Lengths are written with `decimalSeparator`.
std::string PointsStatusText(const LineTally& tally, const std::string& caption,
                             char decimalSeparator = '.');

// The words of one backsight: "backsight S2 to B1: 0.004 m", or by angle
// "backsight S2 to B1: 0\xB000'12\"" (the degree sign is the byte 0xB0, as
// the 8-bit code pages have it), with " off: check the coordinate order and
// the angle unit" where it is off.
std::string BacksightText(const BacksightReport& report, char decimalSeparator);

// Whether PointsStatusText says more than how many points: something came
// from observations, a line gave no point that the words name, or a check or
// an assumption is named.
bool TallyHasNews(const LineTally& tally);
