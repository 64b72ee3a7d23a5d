#include "ReadAs.h"

#include <memory>
#include <vector>

#include "Instruments.h"
#include "TextLines.h"

std::optional<ReadAsHint> FindReadAs(const std::function<bool(std::string& line)>& nextLine,
                                     InstrumentKind chosen, char decimalSeparator) {
    struct Candidate {
        InstrumentKind kind;
        bool loose;
        std::unique_ptr<LineReader> reader;
        std::size_t points = 0;
    };
    std::vector<Candidate> candidates;
    for (const Instrument& instrument : Instruments())
        if (instrument.Kind != chosen)
            candidates.push_back({instrument.Kind, instrument.LooseLines,
                                  instrument.MakeReader(decimalSeparator, {})});
    std::string line;
    for (std::size_t n = 0; n < kReadAsLines && nextLine(line); ++n)
        for (Candidate& candidate : candidates)
            candidate.points += CountLine(candidate.reader->Read(line), decimalSeparator).Points;
    std::optional<ReadAsHint> best;
    for (const bool loose : {false, true}) {
        for (const Candidate& candidate : candidates)
            if (candidate.loose == loose && candidate.points > 0 &&
                (!best || candidate.points > best->Points))
                best = ReadAsHint{candidate.kind, candidate.points};
        if (best) break;
    }
    return best;
}

std::optional<ReadAsHint> FindReadAs(std::string_view text, InstrumentKind chosen,
                                     char decimalSeparator) {
    std::size_t start = 0;
    return FindReadAs(
        [&](std::string& line) {
            if (start >= text.size()) return false;
            const std::size_t end = FindLineBreak(text.data(), start, text.size());
            line.assign(text.substr(start, end - start));
            start =
                end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
            return true;
        },
        chosen, decimalSeparator);
}

std::string PointCountText(std::size_t points) {
    return std::to_string(points) + (points == 1 ? " point" : " points");
}

std::string PointsStatusText(std::size_t points, InstrumentKind chosen,
                             const std::optional<ReadAsHint>& hint) {
    LineTally tally;
    tally.Coordinates = points;
    return PointsStatusText(tally, chosen, hint);
}

std::string PointsStatusText(const LineTally& tally, InstrumentKind chosen,
                             const std::optional<ReadAsHint>& hint) {
    std::string text = PointsStatusText(tally, InstrumentCaption(chosen));
    if (hint) {
        text += "; read as ";
        text += InstrumentCaption(hint->Kind);
        text += ": " + PointCountText(hint->Points);
    }
    return text;
}
