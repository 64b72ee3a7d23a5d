#pragma once
// The coordinate list import's line: "name x y z [code]" separated by blanks.

#include <string>
#include <string_view>

// |value| with "%0.3f", "0"s in front up to 12 characters, then "+" when the
// value is greater than zero, "-" otherwise (zero and negative zero too).
std::string FormatImportNumber(double value, char decimalSeparator);

// Turns one line of a coordinate list file into the line the import appends
// to the received lines: "name,x,y,z,code," with the numbers by
// FormatImportNumber. Throws NotANumber when a number text does not convert
// (an empty one too, as for a line of fewer than four fields).
std::string ImportCoordinateLine(std::string_view line, char decimalSeparator);
