#pragma once
// "Leica": a line that is a row of GSI words (GSI8 or GSI16) is read word by
// word; any other line as a free-form line (ParseFreeLine). This unit holds
// every fact of the GSI words: their layout, the unit digits, the word
// indices of coordinates, stations and observations.
//
// A GSI line begins with an optional "*" (GSI16) and a word: two digits of
// word index, four information characters (digits or "."), a sign, then 8
// (GSI8) or 16 (GSI16) data characters and one blank (the last word's blank
// may be missing). A point needs words 81 (X, easting), 82 (Y, northing) and
// 83 (Z, height); its name is word 11 and its code word 71, or else the code
// of the last code block (word 41) read before the line. The sixth character
// of a coordinate word gives its unit: 0 metre (last digit 1 mm), 1 foot
// (1/1000 ft), 6 metre (1/10 mm), 7 foot (1/10000 ft), 8 metre (1/100 mm).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "KnownPoints.h"
#include "LineReader.h"
#include "ObservingReader.h"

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

// Why a GSI line gives no point, with the word it lies in.
struct GsiFault {
    enum class Kind : std::uint8_t {
        None,
        CutShort,        // the line ends, or a blank comes, before the word is whole
        NoBlank,         // no blank after the word
        NoIndex,         // no two-digit word index after the word
        BadInformation,  // an information character neither digit nor "."
        NoSign,          // neither "+" nor "-" before the data
        Dashes,          // dashes for a coordinate: a value the instrument did not have
        NotDigits,       // a coordinate's data not all digits
        NotALength,      // a coordinate's unit is no length unit
        Twice,           // a coordinate word twice in the line
        Missing,         // a coordinate word missing beside the others
    };
    Kind kind = Kind::None;
    // The word index (81); -1 where the word has none. For NoIndex, the
    // word before the one without an index.
    int word = -1;
};

// The reason in the program's words: "word 81 cut short", "dashes in word 83".
std::string GsiFaultText(const GsiFault& fault);

namespace gsi_detail {

// The word index at the start of `word`; -1 where it is not two digits.
inline int IndexAt(std::string_view word) {
    if (word.size() < 2 || !IsDigit(word[0]) || !IsDigit(word[1])) return -1;
    return (word[0] - '0') * 10 + (word[1] - '0');
}

inline bool Fail(GsiFault* fault, GsiFault::Kind kind, int word) {
    if (fault != nullptr) *fault = GsiFault{kind, word};
    return false;
}

}  // namespace gsi_detail

// Cuts the words of a GSI line; false where one is not well formed, and then
// `fault` (where given) says why. `words` is called for each word.
template <class Fn>
bool ForEachGsiWord(std::string_view line, Fn&& word, GsiFault* fault = nullptr) {
    using gsi_detail::Fail;
    using gsi_detail::IndexAt;
    using Kind = GsiFault::Kind;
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
    if (at >= end) return Fail(fault, Kind::CutShort, -1);
    int previous = -1;
    while (at < end) {
        const std::string_view w = line.substr(at, std::min(wordSize, end - at));
        const int index = IndexAt(w);
        if (index < 0) {
            if (w.size() < 2) return Fail(fault, Kind::CutShort, -1);
            return Fail(fault, Kind::NoIndex, previous);
        }
        if (w.size() < wordSize) return Fail(fault, Kind::CutShort, index);
        for (std::size_t i = 2; i < wordSize; ++i)
            if (static_cast<unsigned char>(w[i]) <= 32) return Fail(fault, Kind::CutShort, index);
        for (std::size_t i = 2; i < 6; ++i)
            if (!IsDigit(w[i]) && w[i] != '.') return Fail(fault, Kind::BadInformation, index);
        if (w[6] != '+' && w[6] != '-') return Fail(fault, Kind::NoSign, index);
        at += wordSize;
        if (at < end) {
            if (line[at] != ' ') return Fail(fault, Kind::NoBlank, index);
            ++at;
        }
        if (!word(GsiWord{w.substr(0, 2), w.substr(2, 4), w.substr(7), w[6]})) return false;
        previous = index;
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
// `fault` (where given) gets why a Malformed line, or a NoPoint line that
// holds some of 81, 82 and 83 (Missing), gives no point; None otherwise.
GsiLine ReadGsiLine(std::string_view line, char decimalSeparator, GsiPoint& point,
                    GsiFault* fault = nullptr);

// Whether `line` begins as a row of GSI words does: an optional "*", two
// digits of word index, four information characters, a sign.
bool IsGsiRecord(std::string_view line);

// The code of a code block line ("41...."), leading zeros dropped; nullopt
// for any other line.
std::optional<std::string> GsiCodeBlock(std::string_view line);

// A length unit digit (the sixth character of a word): the decimals its
// last digit carries, and whether it is feet; nullopt for a digit that is no
// length unit.
struct GsiLengthUnit {
    int Decimals = 3;
    bool Feet = false;
};
std::optional<GsiLengthUnit> GsiLengthUnitOf(char digit);

// Leica GSI (GSI8 and GSI16 lines of words): station coordinates 84/85/86
// (easting, northing, height), instrument height 88 and target height 87
// carried from line to line; a line with a horizontal reading 21, zenith
// angle 22 and slope distance 31 (or horizontal distance 32 with height
// difference 33) is an observation, named by word 11, coded by word 71 or a
// the last code block (41) before it. A line with coordinate words 81-83 is a
// coordinate record, not an observation. Before any station words the
// station stands at 0, 0, 0. X is the easting, Y the northing. A station
// line (station words without an observation) named by word 11 is a point of
// the file the first time its name comes, unless a coordinate line of that
// name came before; an observation of a point whose coordinates the dump
// gave before (a coordinate line or a station line) is checked against them
// as a backsight.
class GsiObservationReader {
  public:
    explicit GsiObservationReader(char decimalSeparator = '.') : m_separator(decimalSeparator) {}
    // Whether `line` may hold a code block or station, instrument or target
    // words (41, 84-88), or coordinates a later line may look up (81-83): a
    // look at each word's index only.
    bool MayChangeState(std::string_view line) const noexcept;
    void Advance(std::string_view line);
    ObservationLine Read(std::string_view line);

  private:
    // A length as given, with its unit (metres or feet), or why it is none.
    struct Length {
        double Value = 0;
        bool Feet = false;
        ObservationFault Fault = ObservationFault::None;
    };
    ObservationLine Station(std::string_view name, std::string_view code,
                            const GsiWord* const* words);

    char m_separator;
    std::optional<Length> m_easting, m_northing, m_height;
    std::optional<Length> m_instrumentHeight, m_targetHeight;
    // The code of the code block read last, for the measurement after it.
    std::string m_blockCode;
    std::uint32_t m_setUp = 0;
    std::string m_stationName;
    // Points the dump gave coordinates of, by name: in metres and in feet.
    KnownPoints m_known, m_knownFeet;
    KnownPoints m_stationPoints;  // stations given as points
    std::string m_stationTexts[3];
};

// The instrument table's reader of "Leica": coordinate lines of GSI words,
// free-form lines, and the observations of GSI lines.
std::unique_ptr<LineReader> MakeLeicaReader(char decimalSeparator, const ReadChoices& choices = {});
