#include "ImportLine.h"

#include <cmath>
#include <limits>

#include "NumberText.h"
#include "TextLines.h"

namespace {

// Cuts the text before the first blank off `rest`; `rest` becomes the text
// after it, trimmed. No blank: the field is empty and `rest` stays.
std::string_view TakeField(std::string_view& rest) {
    const std::size_t blank = rest.find(' ');
    if (blank == std::string_view::npos) return {};
    const std::string_view field = rest.substr(0, blank);
    rest = Trimmed(rest.substr(blank + 1));
    return field;
}

// The import writes doubles: a value read beyond a double's range would come
// out as an infinity, so it is refused like any other non-number.
double ReadImportNumber(std::string_view text, char decimalSeparator) {
    const Real value = ReadNumber(text, decimalSeparator);
    if (std::fabs(value) > std::numeric_limits<double>::max()) throw NotANumber(text);
    return static_cast<double>(value);
}

}  // namespace

std::string FormatImportNumber(double value, char decimalSeparator) {
    std::string digits = FormatFixed(static_cast<Real>(std::fabs(value)), 3, decimalSeparator);
    std::string text(1, value > 0 ? '+' : '-');
    if (digits.size() < 12) text.append(12 - digits.size(), '0');
    text += digits;
    return text;
}

std::string ImportCoordinateLine(std::string_view line, char decimalSeparator) {
    std::string_view rest = Trimmed(line);
    const std::string_view name = TakeField(rest);
    const std::string_view xText = TakeField(rest);
    const std::string_view yText = TakeField(rest);
    std::string_view zText = rest;
    std::string_view code;
    const std::size_t blank = rest.find(' ');
    if (blank != std::string_view::npos) {
        zText = rest.substr(0, blank);
        code = Trimmed(rest.substr(blank + 1));
    }
    const double x = ReadImportNumber(xText, decimalSeparator);
    const double y = ReadImportNumber(yText, decimalSeparator);
    const double z = ReadImportNumber(zText, decimalSeparator);

    std::string out(name);
    out += ',';
    out += FormatImportNumber(x, decimalSeparator);
    out += ',';
    out += FormatImportNumber(y, decimalSeparator);
    out += ',';
    out += FormatImportNumber(z, decimalSeparator);
    out += ',';
    out += code;
    out += ',';
    return out;
}
