#pragma once
// The coordinate file's line, "name,X,Y,Z,code," CR LF with three decimals:
// written here for every instrument's points.

#include <string>

#include "LineReader.h"
#include "TextLines.h"

// Appends the line of `point` to `out`. A point given as texts is written
// from its own digits where they allow it (no value read, none formatted),
// else from the values read; returns false and appends nothing where X, Y or
// Z is then not a number.
bool AppendCoordLine(ByteBuffer& out, const LinePoint& point, char decimalSeparator);

// Appends one coordinate of `point` with three decimals: a value read is
// rounded from its decimal form, a value computed from observations once from
// its double, half away from zero.
void AppendCoordinate(std::string& out, const LinePoint& point, Real value, char decimalSeparator);
