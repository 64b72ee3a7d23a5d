#pragma once
// A number field of a record: blank, a number, or a text that is not one.
// Every format's set-up and observation records read their numbers so.

#include <string>
#include <string_view>

struct NumberField {
    enum class State { Blank, Number, NotANumber };
    State state = State::Blank;
    double value = 0;

    bool IsNumber() const { return state == State::Number; }
    bool IsBlank() const { return state == State::Blank; }
    bool IsBad() const { return state == State::NotANumber; }
    // The value, or 0 for a field left blank (a height, say).
    double OrZero() const { return IsNumber() ? value : 0; }
};

// `text` trimmed of the characters of code 0 to 32 and read with
// `decimalSeparator` by the program's number rule.
NumberField ReadNumberField(std::string_view text, char decimalSeparator);

// A record's number `field`, written with ".", as the program reads numbers
// written with `decimalSeparator`: "." becomes the separator, and a separator
// already in the field makes it no number. The field itself where the
// separator is "."; otherwise the text is kept in `buffer`.
std::string_view WithSeparator(std::string_view field, char decimalSeparator, std::string& buffer);
