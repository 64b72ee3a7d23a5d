#pragma once
// What the lines of a dump gave, counted for the status line: points of
// coordinate records, points computed from observations, observations that
// gave none and GSI lines that were not read, with the first of each named
// by its line.

#include <cstddef>
#include <string>
#include <string_view>

struct ObservationTally {
    std::size_t Coordinates = 0;  // points of coordinate records
    std::size_t Observed = 0;     // points computed from observations
    // Of Observed, those of a station without coordinates (at 0, 0, 0).
    std::size_t FromStationWithoutCoordinates = 0;
    std::size_t NotComputed = 0;
    // The first observation not computed: its line (from 1) and why.
    std::size_t FirstFailedLine = 0;
    std::string FirstReason;  // "no distance"
    // GSI lines that gave no point for a word not well formed or a
    // coordinate without a value, and the first of them: line and why.
    std::size_t GsiNotRead = 0;
    std::size_t FirstNotReadLine = 0;
    std::string FirstNotReadReason;  // "word 81 cut short"

    std::size_t Points() const { return Coordinates + Observed; }
    // Counts an observation on `line` (from 1) not computed for `reason`.
    void CountFailed(std::size_t line, std::string_view reason);
    // Counts a GSI line `line` (from 1) not read for `reason`.
    void CountNotRead(std::size_t line, std::string_view reason);
    // Adds the counts of the lines that follow these.
    void Add(const ObservationTally& later);
    // The same for counts whose lines were numbered from 1 at the line after
    // `linesBefore` lines: their line numbers are moved on by it.
    void AddAfter(const ObservationTally& later, std::size_t linesBefore);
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
std::string PointsStatusText(const ObservationTally& tally, const std::string& caption);

// Whether PointsStatusText says more than how many points: something came
// from observations, or a line gave no point that the words name.
bool TallyHasNews(const ObservationTally& tally);
