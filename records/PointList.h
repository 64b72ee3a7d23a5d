#pragma once
// The points of a whole received text, as the coordinate and DXF files take them.

#include <cstddef>
#include <string_view>
#include <vector>

#include "PointRecord.h"

// The points that the lines of `text` hold under `kind`, in order, each read by
// ParseInstrumentLine; lines without one are skipped. Lines are split at CR LF,
// CR or LF, as ForEachLine splits them.
std::vector<PointRecord> ReadPoints(std::string_view text, InstrumentKind kind,
                                    char decimalSeparator);

// How many points ReadPoints gives for the same arguments, none of them kept.
std::size_t CountPoints(std::string_view text, InstrumentKind kind, char decimalSeparator);
