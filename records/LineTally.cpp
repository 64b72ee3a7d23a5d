#include "LineTally.h"

namespace {

std::string Counted(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Whether the words tell of observations: points from them, or observations
// not computed where nothing else gave a point. A dump of coordinate records
// with a stray observation record that gives nothing keeps its words.
bool TellsObservations(const LineTally& tally) {
    return tally.Observed > 0 || (tally.NotComputed > 0 && tally.Points() == 0);
}

}  // namespace

LineCount CountLine(const LineResult& result, char decimalSeparator) {
    return CountLine(result, [decimalSeparator](const LinePoint& point) {
        Real x, y, z;
        return PointValues(point, decimalSeparator, x, y, z);
    });
}

void LineTally::Add(std::size_t line, const LineCount& count) {
    Observed += count.Observed;
    Coordinates += count.Points - count.Observed;
    FromStationWithoutCoordinates += count.WithoutCoordinates;
    switch (count.Outcome.kind) {
        case LineOutcome::Kind::Read:
            break;
        case LineOutcome::Kind::NotComputed:
            CountFailed(line, count.Outcome.Reason);
            break;
        case LineOutcome::Kind::NotRead:
            CountNotRead(line, count.Outcome.Reason, count.Outcome.Record);
            break;
    }
}

void LineTally::CountNotRead(std::size_t line, std::string_view reason, const char* record) {
    if (NotRead++ == 0) {
        FirstNotReadLine = line;
        FirstNotReadReason = reason;
        if (record != nullptr) NotReadRecord = record;
    }
}

void LineTally::CountFailed(std::size_t line, std::string_view reason) {
    if (NotComputed++ == 0) {
        FirstFailedLine = line;
        FirstReason = reason;
    }
}

void LineTally::Add(const LineTally& later) { AddAfter(later, 0); }

void LineTally::AddAfter(const LineTally& later, std::size_t linesBefore) {
    Coordinates += later.Coordinates;
    Observed += later.Observed;
    FromStationWithoutCoordinates += later.FromStationWithoutCoordinates;
    if (NotComputed == 0 && later.NotComputed > 0) {
        FirstFailedLine = later.FirstFailedLine + linesBefore;
        FirstReason = later.FirstReason;
    }
    NotComputed += later.NotComputed;
    if (NotRead == 0 && later.NotRead > 0) {
        FirstNotReadLine = later.FirstNotReadLine + linesBefore;
        FirstNotReadReason = later.FirstNotReadReason;
        NotReadRecord = later.NotReadRecord;
    }
    NotRead += later.NotRead;
}

std::string PointsStatusText(const LineTally& tally, const std::string& caption) {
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
    if (tally.NotRead > 0) {
        const std::string record = tally.NotReadRecord;
        text += "; " + Counted(tally.NotRead, record.c_str(), (record + "s").c_str()) +
                " not read (line " + std::to_string(tally.FirstNotReadLine) + ": " +
                tally.FirstNotReadReason + ")";
    }
    return text;
}

bool TallyHasNews(const LineTally& tally) {
    return TellsObservations(tally) || tally.FromStationWithoutCoordinates > 0 || tally.NotRead > 0;
}
