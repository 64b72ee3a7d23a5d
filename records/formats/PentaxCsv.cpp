/*
 * Cuts comma-separated lines into point fields and turns a whole dump into a plain text list of
 * angles. The point reader passes each line to PentaxCsvFields on its own, so no state runs from
 * line to line.
 */
#include "PentaxCsv.h"

#include "TextLines.h"

std::optional<PointFields> PentaxCsvFields(std::string_view line) {
    std::string_view rest = line;
    auto takeField = [&rest]() -> std::string_view {
        const std::size_t comma = rest.find(',');
        // The unclosed text stays in rest, so every later call fails the same way: "P1,10,20"
        // gives name P1 and X 10, with Y, Z and code empty.
        if (comma == std::string_view::npos) return {};
        const std::string_view field = rest.substr(0, comma);
        rest = rest.substr(comma + 1);
        return field;
    };
    PointFields f;
    f.Name = takeField();
    f.X = takeField();
    f.Y = takeField();
    f.Z = takeField();
    f.Code = takeField();
    return f;
}

std::unique_ptr<LineReader> MakePentaxCsvReader(char, const ReadChoices&) {
    return std::make_unique<FixedFieldReader<PentaxCsvFields>>();
}

std::string PentaxAngleList(std::string_view receivedText) {
    std::string list;
    std::size_t index = 0;
    ForEachLine(receivedText, [&](std::string_view line) {
        // The first two lines of a Pentax dump are its header.
        if (index++ < 2) return;
        const std::string_view tag = line.size() > 4 ? line.substr(4, 3) : std::string_view();
        // From column 9 up to, not including, the closing character.
        const std::string_view field =
            line.size() > 9 ? line.substr(8, line.size() - 9) : std::string_view();
        // A line of 30 characters gives a field of 21, of which the last 16 are kept.
        const std::string_view tail = field.size() > 16 ? field.substr(field.size() - 16) : field;
        list += Trimmed(tail);
        list += "   ";
        if (tag == "PPD") list += "\r\n";
    });
    return list;
}
