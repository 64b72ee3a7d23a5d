/*
 * Cuts a line into point fields by column and uses that same cutter both to recognise the format
 * and to read it, so the two cannot disagree about where a field stands.
 */
#include "ZeissR4.h"

#include "NumberText.h"
#include "TextLines.h"

std::optional<PointFields> ZeissR4Fields(std::string_view line) {
    // The length is tested first, so index 18 exists.
    if (line.size() < 19 || (line[18] != 'x' && line[18] != 'X')) return std::nullopt;
    return PointFields{Trimmed(Columns(line, 11, 17)),
                       Columns(line, 20, 32),
                       Columns(line, 40, 52),
                       Trimmed(Columns(line, 60, 72)),
                       {}};
}

bool IsZeissR4Record(std::string_view line) {
    if (line.substr(0, 7) == "For R4|") return true;
    const auto fields = ZeissR4Fields(line);
    return fields && TryReadNumber(fields->X, '.') && TryReadNumber(fields->Y, '.') &&
           TryReadNumber(fields->Z, '.');
}

std::unique_ptr<LineReader> MakeZeissR4Reader(char, const ReadChoices&) {
    return std::make_unique<FixedFieldReader<ZeissR4Fields>>();
}
