#include "NumberField.h"

#include "NumberText.h"
#include "TextLines.h"

NumberField ReadNumberField(std::string_view text, char decimalSeparator) {
    const std::string_view trimmed = Trimmed(text);
    if (trimmed.empty()) return {};
    const auto value = TryReadNumber(trimmed, decimalSeparator);
    if (!value) return {NumberField::State::NotANumber, 0};
    return {NumberField::State::Number, static_cast<double>(*value)};
}

std::string_view WithSeparator(std::string_view field, char decimalSeparator, std::string& buffer) {
    if (decimalSeparator == '.') return field;
    buffer.assign(field);
    for (char& c : buffer) {
        if (c == decimalSeparator)
            c = 'x';  // not a number in a record
        else if (c == '.')
            c = decimalSeparator;
    }
    return buffer;
}
