#pragma once

#include <optional>
#include <string_view>

#include "PointRecord.h"

// Reads one received line as a point by the format of `kind`. Returns nullopt
// for a line that holds no point of that format, or whose number field is not
// a number. Never throws.
std::optional<PointRecord> ParseInstrumentLine(std::string_view line, InstrumentKind kind,
                                               char decimalSeparator) noexcept;
