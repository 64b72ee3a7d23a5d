#pragma once
// The reader of one instrument's lines. Every command that takes points from
// received lines (the coordinate file, the DXF, the map, the status line's
// count, the "read as" hint) reads them through a LineReader made by the
// instrument table (Instruments.h), and counts what each line gave with the
// one tally (LineTally.h).
//
// A reader may carry state from one line to the next: a code block that
// names the code of the measurement after it, a station that later
// observations are reduced from, a unit header, coordinates that later lines
// refer to by name. A dump is read in blocks on several threads (ForEachBlock
// in ReadInBlocks.h); for the points to come out the same in any block split,
// a reader that carries state keeps these promises:
//   - MayChangeState(line) is true of every line whose Read can change the
//     state (it may say true of others; it is asked of every line, so it
//     should decide from a byte or two);
//   - Advance(line) changes the state exactly as Read(line) does, and makes
//     no points; it is run over every block, on one thread, before the block
//     is read, and only on the lines MayChangeState is true of;
//   - Clone() copies the state; it is called once per block (about a MiB of
//     lines), so state that grows with the dump (a table of points by name)
//     is best held behind a shared_ptr to data that is copied only when it
//     changes.
// A reader that carries no state says so (CarriesState() false) and is never
// advanced.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "NumberText.h"
#include "Observation.h"

// Where a point's coordinates come from: as the line states them, or worked
// out from observations (a station or a target).
enum class PointOrigin : std::uint8_t { Coordinate, Station, Observed };

// One point a line gave. Either the line holds its coordinates as number
// texts (FromText), and the point exists only where all three read as
// numbers under the decimal separator the reader was made with; or the
// reader worked the values out (X, Y, Z). Name, Code and the texts are views
// into the line or into the reader, valid until the reader's next Read.
struct LinePoint {
    std::string_view Name, Code;
    bool FromText = true;
    std::string_view XText, YText, ZText;  // trimmed where the format trims
    // Where the texts are 16-byte fixed columns of the line (an SDR record
    // that reaches past its Z column): the columns themselves, untrimmed, for
    // PutFixedFromColumn16. nullptr otherwise.
    const char* Column16[3] = {nullptr, nullptr, nullptr};
    Real X = 0, Y = 0, Z = 0;  // when !FromText
    PointOrigin Origin = PointOrigin::Coordinate;
    // An observed point of a station that had no coordinates: it stood at
    // 0, 0, 0 and took its readings as azimuths.
    bool StationWithoutCoordinates = false;
    // Of an observed point: the set-up it was observed from, counted from 1
    // along the dump (0 before any station), and its name: two observations
    // of one point from one set-up must agree.
    std::uint32_t SetUp = 0;
    std::string_view SetUpName;
    // Of an observed point: its coordinates are feet.
    bool Feet = false;
    // Read from a part of the dump that failed its check (a block whose
    // check characters do not match): a point all the same, but marked.
    bool Doubtful = false;
};

// What the operator chose for what a dump may leave unsaid: the angle unit of
// a format that names it only sometimes. Unset: the format's own rule.
struct ReadChoices {
    std::optional<AngleUnit> Angle;
};

// A measured backsight set against the backsight point's known coordinates:
// the point as measured less the point as known. Views valid until the
// reader's next Read.
struct BacksightCheck {
    std::string_view Station, Point;
    // Where the backsight had a distance: how far the measured point lies
    // from the known one, in the unit of the coordinates.
    std::optional<double> Distance;
    // Where it was sighted by angle only: the measured direction less the
    // direction to the known point, radians, in (-pi, pi].
    std::optional<double> Angle;
    // The dump's lengths, and so Distance, are feet.
    bool Feet = false;
};

// What a line gave besides its points: nothing more, or why a line of the
// format gave no point.
struct LineOutcome {
    enum class Kind : std::uint8_t {
        Read,         // a point, a set-up record, or a line that is not the format's
        NotComputed,  // an observation that gave no point
        NotRead,      // a record of the format that is not well formed
    };
    Kind kind = Kind::Read;
    // The operator's words for why ("no distance", "word 81 cut short"):
    // valid until the reader's next Read.
    std::string_view Reason;
    // What the status line calls the format's records, for NotRead: "GSI
    // line" ("3 GSI lines not read").
    const char* Record = nullptr;
    // A measured backsight on this line, checked.
    std::optional<BacksightCheck> Backsight;
    // Angles on this line written DDD.MMSS whose minutes or seconds are 60
    // or more: computed all the same, but the unit is likely wrong.
    std::uint8_t ImpossibleAngles = 0;
    // A dump framed in checked blocks: the number of the block this line
    // is (from 1; 0 for none), and whether its check failed.
    std::uint32_t Block = 0;
    bool BlockFailed = false;
    // What the reader had to assume to read this line, where the dump does
    // not say ("angles taken as gon: the dump names no unit"); a text that
    // lives as long as the program.
    const char* Assumption = nullptr;

    static LineOutcome NotComputedFor(std::string_view reason) {
        LineOutcome outcome;
        outcome.kind = Kind::NotComputed;
        outcome.Reason = reason;
        return outcome;
    }
    static LineOutcome NotReadFor(std::string_view reason, const char* record) {
        LineOutcome outcome;
        outcome.kind = Kind::NotRead;
        outcome.Reason = reason;
        outcome.Record = record;
        return outcome;
    }
};

// What one line gave: its points (and stations) and its outcome. The views
// hold until the reader's next Read.
struct LineResult {
    std::span<const LinePoint> Points;
    LineOutcome Outcome;
};

class LineReader {
  public:
    virtual ~LineReader() = default;

    // A reader that goes on from the state this one is in.
    virtual std::unique_ptr<LineReader> Clone() const = 0;

    // Whether any line can change what a later line gives.
    virtual bool CarriesState() const { return false; }
    // Whether `line` may change the state (see above). Never throws.
    virtual bool MayChangeState(std::string_view line) const noexcept {
        (void)line;
        return false;
    }
    // Takes the state past `line` as Read would, without making points.
    virtual void Advance(std::string_view line) { (void)line; }
    // This reader (a copy made for one block) reads the lines of `block` next
    // and then nothing more: it may leave out state that only later lines
    // would need.
    virtual void WillReadOnly(std::string_view block) { (void)block; }

    // Reads one line (without its line break) and takes the state past it.
    // A line that is not of the format, or not well formed, gives no point:
    // Read does not throw for what a line holds, only where memory runs out.
    LineResult Read(std::string_view line) {
        m_points.clear();
        const LineOutcome outcome = ReadInto(line, m_points);
        return {m_points, outcome};
    }

    // Read for readers built of readers: appends the points `line` gives to
    // `points` and returns the outcome.
    virtual LineOutcome ReadInto(std::string_view line, std::vector<LinePoint>& points) = 0;

  protected:
    LineReader() = default;
    LineReader(const LineReader&) = default;
    LineReader& operator=(const LineReader&) = default;

  private:
    std::vector<LinePoint> m_points;  // of the last Read
};

// A point's values from its texts; false where one is not a number, and for
// a station (Origin Station), whose place only the map shows: no file, count
// or single-line read takes it as a point.
bool PointValues(const LinePoint& point, char decimalSeparator, Real& x, Real& y, Real& z);
