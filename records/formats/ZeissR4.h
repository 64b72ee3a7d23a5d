#pragma once
// Zeiss R4: fixed columns, the axis letter "X" in column 19 (instruments write
// the capital; the small letter is read as well); name 11-17, X 20-32,
// Y 40-52, Z 60-72; no code.

#include <memory>
#include <optional>
#include <string_view>

#include "FixedFieldReader.h"

std::optional<PointFields> ZeissR4Fields(std::string_view line);

// Whether `line` is an R4 line: it begins with "For R4|", or is a point.
bool IsZeissR4Record(std::string_view line);

std::unique_ptr<LineReader> MakeZeissR4Reader(char decimalSeparator,
                                              const ReadChoices& choices = {});
