#pragma once

#include <optional>
#include <string_view>

#include "PointRecord.h"

// Reads a free-form point line: name, X, Y, Z and an optional code, separated
// by any mixture of blanks, tabs, commas and semicolons. Returns nullopt for a
// line of blanks and separators only. Throws NotANumber when a coordinate field
// is missing (with the empty text) or is not a number (with its text).
std::optional<PointRecord> ParseFreeLine(std::string_view line, char decimalSeparator);
