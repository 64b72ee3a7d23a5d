#pragma once
// "Leica": a line that is a row of GSI words (GSI8 or GSI16) is read word by
// word; any other line as a free-form line (ParseFreeLine).
//
// A GSI line begins with an optional "*" (GSI16) and a word: two digits of
// word index, four information characters (digits or "."), a sign, then 8
// (GSI8) or 16 (GSI16) data characters and one blank (the last word's blank
// may be missing). A point needs words 81 (X, easting), 82 (Y, northing) and
// 83 (Z, height); its name is word 11 and its code word 71, or else the code
// of the last code block (word 41) read before the line. The sixth character
// of a coordinate word gives its unit: 0 metre (last digit 1 mm), 1 foot
// (1/1000 ft), 6 metre (1/10 mm), 7 foot (1/10000 ft), 8 metre (1/100 mm).

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "LineReader.h"

// What a GSI line holds, as the Leica reader sees it.
enum class GsiLine {
    NotGsi,     // not a row of GSI words: read as a free-form line
    Point,      // words 81, 82 and 83, each well formed
    NoPoint,    // well formed, without all of 81, 82 and 83
    Malformed,  // a word not well formed, or a coordinate the instrument did not have
};

// The fields of a GSI line. The coordinate texts are exact decimals of the
// data ("-12.3456"), with `decimalSeparator`.
struct GsiPoint {
    std::string Name, X, Y, Z, Code;
    bool HasCode = false;  // the line holds word 71
};
GsiLine ReadGsiLine(std::string_view line, char decimalSeparator, GsiPoint& point);

// The code of a code block line ("41...."), leading zeros dropped; nullopt
// for any other line.
std::optional<std::string> GsiCodeBlock(std::string_view line);

std::unique_ptr<LineReader> MakeLeicaReader(char decimalSeparator);
