#pragma once
// The one tally of what the lines of a dump gave, for the status line and
// the CLI's words: points of coordinate records, points computed from
// observations, observations that gave none and records that were not read,
// with the first of each named by its line. The exports, the map, the
// window's count and the "read as" hint all count a line with CountLine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "LineReader.h"

// What one line gave, counted: the points taken (stations left out), of
// them those computed from observations and those of a station without
// coordinates, and the line's outcome.
struct LineCount {
    std::uint32_t Points = 0;
    std::uint32_t Observed = 0;
    std::uint32_t WithoutCoordinates = 0;
    LineOutcome Outcome;  // its reason a view, as the result's
};

// Counts `result`, a point where take(point) is true (it was written, or
// would be).
template <class Take>
LineCount CountLine(const LineResult& result, Take&& take) {
    LineCount count;
    count.Outcome = result.Outcome;
    for (const LinePoint& point : result.Points) {
        if (!take(point)) continue;
        ++count.Points;
        if (point.Origin != PointOrigin::Observed) continue;
        ++count.Observed;
        if (point.StationWithoutCoordinates) ++count.WithoutCoordinates;
    }
    return count;
}

// CountLine taking each point whose values are numbers (PointValues).
LineCount CountLine(const LineResult& result, char decimalSeparator);

struct LineTally {
    std::size_t Coordinates = 0;  // points of coordinate records
    std::size_t Observed = 0;     // points computed from observations
    // Of Observed, those of a station without coordinates (at 0, 0, 0).
    std::size_t FromStationWithoutCoordinates = 0;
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
};

// The words on the points of a dump read under the instrument `caption`:
// "4 points (Sokkia)" with coordinate records only;
// "45 points (Leica: 12 coordinates, 33 from observations)" with observations;
// "12 points, 8 from observations of a station without coordinates (0, 0, 0)
// (Sokkia: 4 coordinates, 8 from observations)" where some stood at 0, 0, 0;
// then "; 2 observations not computed (line 14: no distance)" where some gave
// no point. Observations that all gave nothing beside points of coordinate
// records (a stray record) leave the words of the coordinates alone. Last,
// "; 3 GSI lines not read (line 14: word 81 cut short)" where some were not.
std::string PointsStatusText(const LineTally& tally, const std::string& caption);

// Whether PointsStatusText says more than how many points: something came
// from observations, or a line gave no point that the words name.
bool TallyHasNews(const LineTally& tally);
