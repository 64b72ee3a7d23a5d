#include "ObservationTally.h"

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Whether the words tell of observations: points from them, or observations
// not computed where nothing else gave a point. A dump of coordinate records
// with a stray observation record that gives nothing keeps its words.
bool TellsObservations(const ObservationTally& tally) {
    return tally.Observed > 0 || (tally.NotComputed > 0 && tally.Points() == 0);
}

}  // namespace

void ObservationTally::CountNotRead(std::size_t line, std::string_view reason) {
    if (GsiNotRead++ == 0) {
        FirstNotReadLine = line;
        FirstNotReadReason = reason;
    }
}

void ObservationTally::CountFailed(std::size_t line, std::string_view reason) {
    if (NotComputed++ == 0) {
        FirstFailedLine = line;
        FirstReason = reason;
    }
}

void ObservationTally::Add(const ObservationTally& later) { AddAfter(later, 0); }

void ObservationTally::AddAfter(const ObservationTally& later, std::size_t linesBefore) {
    Coordinates += later.Coordinates;
    Observed += later.Observed;
    FromStationWithoutCoordinates += later.FromStationWithoutCoordinates;
    if (NotComputed == 0 && later.NotComputed > 0) {
        FirstFailedLine = later.FirstFailedLine + linesBefore;
        FirstReason = later.FirstReason;
    }
    NotComputed += later.NotComputed;
    if (GsiNotRead == 0 && later.GsiNotRead > 0) {
        FirstNotReadLine = later.FirstNotReadLine + linesBefore;
        FirstNotReadReason = later.FirstNotReadReason;
    }
    GsiNotRead += later.GsiNotRead;
}

std::string PointsStatusText(const ObservationTally& tally, const std::string& caption) {
    std::string text = Counted(tally.Points(), "point", "points");
    if (tally.FromStationWithoutCoordinates > 0) {
        text += ", " + std::to_string(tally.FromStationWithoutCoordinates) +
                " from observations of a station without coordinates (0, 0, 0)";
    }
    const bool observations = TellsObservations(tally);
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
    if (tally.GsiNotRead > 0) {
        text += "; " + Counted(tally.GsiNotRead, "GSI line", "GSI lines") + " not read (line " +
                std::to_string(tally.FirstNotReadLine) + ": " + tally.FirstNotReadReason + ")";
    }
    return text;
}

bool TallyHasNews(const ObservationTally& tally) {
    return TellsObservations(tally) || tally.FromStationWithoutCoordinates > 0 ||
           tally.GsiNotRead > 0;
}
