#pragma once
// The points of a whole received text, as the coordinate and DXF files take them.

#include <cstddef>
#include <string_view>
#include <vector>

#include "LineTally.h"
#include "PointRecord.h"

// The points that the lines of `text` hold under `kind`, in order, read by the
// instrument's reader from the first line to the last (a line may depend on
// those before it); points whose number texts are not numbers are left out.
// Lines are split at CR LF, CR or LF, as ForEachLine splits them. None for a
// kind outside the instrument table.
std::vector<PointRecord> ReadPoints(std::string_view text, InstrumentKind kind,
                                    char decimalSeparator);

// The points of ReadPoints with the stations that observations were made
// from among them, in the order of the lines; `stations` gets one flag per
// point, true for a station. Stations are drawn, never written to a file.
std::vector<PointRecord> ReadPointsAndStations(std::string_view text, InstrumentKind kind,
                                               char decimalSeparator, std::vector<bool>& stations);

// How many points ReadPoints gives for the same arguments, none of them kept.
std::size_t CountPoints(std::string_view text, InstrumentKind kind, char decimalSeparator);

// What the lines of `text` give under `kind`, counted for the status line:
// points of coordinate records, points computed from observations (and of
// them those of a station without coordinates), observations not computed
// and records not read, each with the first one's line (from 1) and reason.
LineTally TallyPoints(std::string_view text, InstrumentKind kind, char decimalSeparator);
