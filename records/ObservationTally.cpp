#include "ObservationTally.h"

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

void ObservationTally::CountFailed(std::size_t line, std::string_view reason) {
    if (NotComputed++ == 0) {
        FirstFailedLine = line;
        FirstReason = reason;
    }
}

void ObservationTally::Add(const ObservationTally& later) {
    Coordinates += later.Coordinates;
    Observed += later.Observed;
    FromStationWithoutCoordinates += later.FromStationWithoutCoordinates;
    if (NotComputed == 0 && later.NotComputed > 0) {
        FirstFailedLine = later.FirstFailedLine;
        FirstReason = later.FirstReason;
    }
    NotComputed += later.NotComputed;
}

std::string PointsStatusText(const ObservationTally& tally, const std::string& caption) {
    std::string text = Counted(tally.Points(), "point", "points");
    if (tally.FromStationWithoutCoordinates > 0) {
        text += ", " + std::to_string(tally.FromStationWithoutCoordinates) +
                " from observations of a station without coordinates (0, 0, 0)";
    }
    // A dump of coordinate records with a stray observation record that
    // gives nothing keeps its words; one whose points all failed says why.
    const bool observations = tally.Observed > 0 || (tally.NotComputed > 0 && tally.Points() == 0);
    text += " (" + caption;
    if (observations) {
        text += ": " + Counted(tally.Coordinates, "coordinate", "coordinates") + ", " +
                std::to_string(tally.Observed) + " from observations";
    }
    text += ")";
    if (observations && tally.NotComputed > 0) {
        text += "; " + Counted(tally.NotComputed, "observation", "observations") +
                " not computed (line " + std::to_string(tally.FirstFailedLine) + ": " +
                tally.FirstReason + ")";
    }
    return text;
}
