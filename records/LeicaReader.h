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

// The words of GSI lines, for every reader of them (coordinates here,
// observations in ObservationReader).
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Data without its padding zeros; all zeros give "0".
inline std::string_view Unpadded(std::string_view data) {
    std::size_t first = 0;
    while (first + 1 < data.size() && data[first] == '0') ++first;
    return data.substr(first);
}

struct GsiWord {
    std::string_view index, info, data;
    char sign = '+';
};

// Cuts the words of a GSI line; false where one is not well formed. `words`
// is called for each word.
template <class Fn>
bool ForEachGsiWord(std::string_view line, Fn&& word) {
    std::size_t dataSize = 8;
    std::size_t at = 0;
    if (!line.empty() && line[0] == '*') {
        dataSize = 16;
        at = 1;
    }
    const std::size_t wordSize = 7 + dataSize;
    // Blanks after the last word are no word.
    std::size_t end = line.size();
    while (end > at && static_cast<unsigned char>(line[end - 1]) <= 32) --end;
    if (at >= end) return false;
    while (at < end) {
        if (end - at < wordSize) return false;  // cut short
        const std::string_view w = line.substr(at, wordSize);
        if (!IsDigit(w[0]) || !IsDigit(w[1])) return false;
        for (std::size_t i = 2; i < 6; ++i)
            if (!IsDigit(w[i]) && w[i] != '.') return false;
        if (w[6] != '+' && w[6] != '-') return false;
        for (std::size_t i = 7; i < wordSize; ++i)
            if (static_cast<unsigned char>(w[i]) <= 32) return false;
        at += wordSize;
        if (at < end) {
            if (line[at] != ' ') return false;  // a missing blank
            ++at;
        }
        if (!word(GsiWord{w.substr(0, 2), w.substr(2, 4), w.substr(7), w[6]})) return false;
    }
    return true;
}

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
