#pragma once

#include <string_view>
#include <vector>

#include "PointRecord.h"

// The points that the lines of `text` hold under `kind`, in the order of the
// lines, as ParseInstrumentLine reads each line; lines without one are
// skipped. Never throws but std::bad_alloc.
std::vector<PointRecord> ReadPoints(std::string_view text, InstrumentKind kind,
                                    char decimalSeparator);
