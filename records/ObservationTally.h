#pragma once
// What the lines of a dump gave, counted for the status line: points of
// coordinate records, points computed from observations, and observations
// that gave none, with the first of them named by its line.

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

    std::size_t Points() const { return Coordinates + Observed; }
    // Counts an observation on `line` (from 1) not computed for `reason`.
    void CountFailed(std::size_t line, std::string_view reason);
    // Adds the counts of the lines that follow these.
    void Add(const ObservationTally& later);
};

// The words on the points of a dump read under the instrument `caption`:
// "4 points (Sokkia)" with coordinate records only;
// "45 points (Leica: 12 coordinates, 33 from observations)" with observations;
// "12 points, 8 from observations of a station without coordinates (0, 0, 0)
// (Sokkia: 4 coordinates, 8 from observations)" where some stood at 0, 0, 0;
// then "; 2 observations not computed (line 14: no distance)" where some gave
// no point. Observations that all gave nothing beside points of coordinate
// records (a stray record) leave the words of the coordinates alone.
std::string PointsStatusText(const ObservationTally& tally, const std::string& caption);
