#pragma once
// Pentax CSV: "name,X,Y,Z,code," a point a line, and the angle list that
// "Save Ang File" makes of a Pentax dump.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "FixedFieldReader.h"

// The line cut at commas from the left: name, X, Y, Z, then the code up to
// the next comma. A field missing its closing comma is empty and the rest
// stays whole, so a line needs four commas to be a point. Nothing trimmed.
std::optional<PointFields> PentaxCsvFields(std::string_view line);

std::unique_ptr<LineReader> MakePentaxCsvReader(char decimalSeparator,
                                                const ReadChoices& choices = {});

// The bytes of the angle list: from the third line on, each line's value
// (the last 16 characters of columns 9 to the one before the last, trimmed)
// and three blanks, CR LF after a line whose columns 5 to 7 read "PPD".
std::string PentaxAngleList(std::string_view receivedText);
