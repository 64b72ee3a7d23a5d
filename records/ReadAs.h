#pragma once
// The "read as" hint: when the chosen instrument reads no points from the
// lines, which other instrument does, so the window and the CLI can say so:
// "0 points (Sokkia); read as Leica: 45 points".

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "LineTally.h"
#include "PointRecord.h"

// The lines the hint reads at most, from the first: enough to know a dump's
// format, few enough that a count never waits for it.
constexpr std::size_t kReadAsLines = 4000;

struct ReadAsHint {
    InstrumentKind Kind;
    std::size_t Points;  // in the first kReadAsLines lines
};

// The instrument the first kReadAsLines lines are of, where `chosen` reads
// them as none of its own records:
//   - of the formats with marked records, the one that knows the most lines
//     as its records (the first in the table of those that know as many);
//   - only where none knows a line: a format of unmarked lines (Pentax CSV,
//     the free-form line) whose points are at least four fifths of the lines
//     that are not blank, are not named by another format's record tags, and
//     are named mostly apart (points all named "F" are records, not points);
// nullopt where `chosen` knows a line as its own, or none fits. A dump of
// observations that gives no point is known by its records all the same.
// `nextLine(line)` sets `line` to the next line and returns false after the
// last.
std::optional<ReadAsHint> FindReadAs(const std::function<bool(std::string& line)>& nextLine,
                                     InstrumentKind chosen, char decimalSeparator);
// The same over the lines of a text.
std::optional<ReadAsHint> FindReadAs(std::string_view text, InstrumentKind chosen,
                                     char decimalSeparator);

// "1 point", "45 points".
std::string PointCountText(std::size_t points);

// "0 points (Sokkia)", and where there is a hint "; read as Leica: 45 points"
// after it.
std::string PointsStatusText(std::size_t points, InstrumentKind chosen,
                             const std::optional<ReadAsHint>& hint);
// The same with what came from observations (PointsStatusText of the tally),
// lengths written with `decimalSeparator`.
std::string PointsStatusText(const LineTally& tally, InstrumentKind chosen,
                             const std::optional<ReadAsHint>& hint, char decimalSeparator);
