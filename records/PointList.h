#pragma once
// The points of a whole received text, as the coordinate and DXF files take them.

#include <cstddef>
#include <string_view>
#include <vector>

#include "PointRecord.h"

// The points that the lines of `text` hold under `kind`, in order, read by the
// instrument's reader from the first line to the last (a line may depend on
// those before it); points whose number texts are not numbers are left out.
// Lines are split at CR LF, CR or LF, as ForEachLine splits them. None for a
// kind outside the instrument table.
std::vector<PointRecord> ReadPoints(std::string_view text, InstrumentKind kind,
                                    char decimalSeparator);

// How many points ReadPoints gives for the same arguments, none of them kept.
std::size_t CountPoints(std::string_view text, InstrumentKind kind, char decimalSeparator);
