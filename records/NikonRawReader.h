#pragma once
// "Nikon RAW": comma-separated records whose first field is the record type.
// The coordinate records UP (uploaded), MP (manual), CC (calculated) and RE
// (resection), "type,point,id,northing,easting,elevation,code", give a point
// with X the easting, Y the northing and Z the elevation; the code is all
// that follows the sixth comma, commas included. Numbers are written with
// "." whatever the locale, since "," separates the fields. Other records
// (CO comments, ST stations, SS and CP observations) give no point here.

#include <memory>

#include "LineReader.h"

std::unique_ptr<LineReader> MakeNikonRawReader(char decimalSeparator);
