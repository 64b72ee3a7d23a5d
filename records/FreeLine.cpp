#include "FreeLine.h"

#include <string>

#include "TextLines.h"

namespace {

// The text before the first space of `rest`, trimmed, read as a number; `rest`
// becomes the text after that space, trimmed. No space: the field is missing.
Real TakeNumber(std::string_view& rest, char decimalSeparator) {
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) throw NotANumber(std::string_view());
    const Real value = ReadNumber(Trimmed(rest.substr(0, space)), decimalSeparator);
    rest = Trimmed(rest.substr(space + 1));
    return value;
}

}  // namespace

std::optional<PointRecord> ParseFreeLine(std::string_view line, char decimalSeparator) {
    std::string text(line);
    for (char& c : text)
        if (c == '\t' || c == ',' || c == ';') c = ' ';

    std::string_view rest = Trimmed(text);
    if (rest.empty()) return std::nullopt;

    PointRecord point;
    const std::size_t space = rest.find(' ');
    if (space != std::string_view::npos) {
        point.Name = Trimmed(rest.substr(0, space));
        rest = Trimmed(rest.substr(space + 1));
    }
    point.X = TakeNumber(rest, decimalSeparator);
    point.Y = TakeNumber(rest, decimalSeparator);

    std::string_view zText = rest;
    const std::size_t zEnd = rest.find(' ');
    if (zEnd != std::string_view::npos) {
        zText = rest.substr(0, zEnd);
        point.Code = Trimmed(rest.substr(zEnd + 1));
    }
    point.Z = ReadNumber(Trimmed(zText), decimalSeparator);
    return point;
}
