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

// Of every instrument but `chosen`, the one whose reader gives the most
// points for the first kReadAsLines lines (the first in the table of those
// that give as many), one that reads loose lines only where no other gives a
// point; nullopt when none gives a point. `nextLine(line)` sets
// `line` to the next line and returns false after the last.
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
// The same with what came from observations (PointsStatusText of the tally).
std::string PointsStatusText(const LineTally& tally, InstrumentKind chosen,
                             const std::optional<ReadAsHint>& hint);
