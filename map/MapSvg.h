#pragma once
// The map as an SVG drawing: the same marks, names and scale bar as the
// window lays out, for reports and for checking a dump without a display.

#include <string>
#include <string_view>

#include "MapPoints.h"

struct SvgMapOptions {
    int Width = 1000;  // pixels
    int Height = 750;
    bool SwapAxes = false;        // north is X, east Y
    char DecimalSeparator = '.';  // of the numbers in texts; coordinates in the markup use "."
};

// The SVG document (UTF-8) of `points`, fitted to the drawing: in
// <g class="marks"> one <path> per point, with the point's name, X, Y, Z and
// code as its <title>; in <g class="names"> one <text> per name that fits (as
// MapFrame's labels); the scale bar in <g class="scale">. With no points, the drawing holds
// NoPointsMessage(kind) instead. Names are 8-bit text shown as Latin-1; a
// control character shows as its control picture (U+2400 and on).
std::string MapSvg(const MapPoints& points, InstrumentKind kind, const SvgMapOptions& options);

// Writes MapSvg(...) as the whole file `fileName`. Throws FileError.
void WriteMapSvg(const std::string& fileName, const MapPoints& points, InstrumentKind kind,
                 const SvgMapOptions& options);

// Appends `bytes` (8-bit text) to `out` as XML character data in UTF-8.
void AppendXmlText(std::string& out, std::string_view bytes);
