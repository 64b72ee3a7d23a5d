#include "ReadAs.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "Instruments.h"
#include "TextLines.h"

namespace {

// Whether `name` is a record tag of an instrument other than `reader`.
bool IsAnotherFormatsTag(std::string_view name, InstrumentKind reader) {
    for (const Instrument& instrument : Instruments()) {
        if (instrument.Kind == reader || instrument.Tags == nullptr) continue;
        for (const char* const* tag = instrument.Tags; *tag != nullptr; ++tag)
            if (name == *tag) return true;
    }
    return false;
}

// Whether `line`, which `instrument` read as `result`, is one of its records:
// marked as one, and giving a point, a station or an outcome of its own (an
// observation not computed, a record not read). The mark alone is loose: two
// digits and two characters mark an SDR record, and a GSI line has them too.
bool KnowsAsItsRecord(const Instrument& instrument, std::string_view line,
                      const LineResult& result) {
    return instrument.IsRecord != nullptr && instrument.IsRecord(line) &&
           (!result.Points.empty() || result.Outcome.kind != LineOutcome::Kind::Read);
}

}  // namespace

std::optional<ReadAsHint> FindReadAs(const std::function<bool(std::string& line)>& nextLine,
                                     InstrumentKind chosen, char decimalSeparator) {
    struct Candidate {
        const Instrument* instrument;
        std::unique_ptr<LineReader> reader;
        std::size_t records = 0;  // lines it knows as its marked records
        std::size_t points = 0;
        bool tagNames = false;  // a point named by another format's record tag
        std::unordered_set<std::string> names;
    };
    const Instrument* chosenRow = FindInstrument(chosen);
    const std::unique_ptr<LineReader> chosenReader =
        chosenRow != nullptr ? chosenRow->MakeReader(decimalSeparator, {}) : nullptr;
    std::vector<Candidate> candidates;
    for (const Instrument& instrument : Instruments())
        if (instrument.Kind != chosen)
            candidates.push_back(Candidate{
                &instrument, instrument.MakeReader(decimalSeparator, {}), 0, 0, false, {}});
    std::size_t filled = 0;  // lines that are not blank
    std::string line;
    for (std::size_t n = 0; n < kReadAsLines && nextLine(line); ++n) {
        if (chosenReader && KnowsAsItsRecord(*chosenRow, line, chosenReader->Read(line)))
            return std::nullopt;
        if (!Trimmed(line).empty()) ++filled;
        for (Candidate& candidate : candidates) {
            const LineResult result = candidate.reader->Read(line);
            if (KnowsAsItsRecord(*candidate.instrument, line, result)) ++candidate.records;
            for (const LinePoint& point : result.Points) {
                Real x, y, z;
                if (!PointValues(point, decimalSeparator, x, y, z)) continue;
                ++candidate.points;
                if (!candidate.instrument->LooseLines) continue;
                if (IsAnotherFormatsTag(point.Name, candidate.instrument->Kind))
                    candidate.tagNames = true;
                if (candidate.names.size() < kReadAsLines) candidate.names.emplace(point.Name);
            }
        }
    }
    std::optional<ReadAsHint> best;
    std::size_t bestRecords = 0;
    for (const Candidate& candidate : candidates) {
        if (candidate.records > bestRecords) {
            bestRecords = candidate.records;
            best = ReadAsHint{candidate.instrument->Kind, candidate.points};
        }
    }
    if (best) return best;
    for (const Candidate& candidate : candidates) {
        if (!candidate.instrument->LooseLines || candidate.tagNames) continue;
        if (candidate.points == 0 || 5 * candidate.points < 4 * filled) continue;
        if (2 * candidate.names.size() < candidate.points) continue;
        if (!best || candidate.points > best->Points)
            best = ReadAsHint{candidate.instrument->Kind, candidate.points};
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
    return PointsStatusText(tally, chosen, hint, '.');
}

std::string PointsStatusText(const LineTally& tally, InstrumentKind chosen,
                             const std::optional<ReadAsHint>& hint, char decimalSeparator) {
    std::string text = PointsStatusText(tally, InstrumentCaption(chosen), decimalSeparator);
    if (hint) {
        text += "; read as ";
        text += InstrumentCaption(hint->Kind);
        text += ": " + PointCountText(hint->Points);
    }
    return text;
}
