// The Leica reader on dumps of GSI words: the input's first byte picks the
// block size, the rest is the dump, each line made mostly of well-formed
// words so that the reader goes deep. Checks that the dump read in blocks
// gives the points of the dump read whole (the code blocks carry state from
// line to line), that every number written reads back to its text, and that
// a coordinate word's value is the exact decimal of its data.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzDump.h"
#include "LeicaGsi.h"

namespace {

using fuzz::Check;

// The data of a coordinate word as an exact decimal, worked out here with the
// digits as characters.
std::string ExactDecimal(char sign, std::string_view data, char unit, char separator) {
    const int decimals = unit == '0' || unit == '1' ? 3 : unit == '6' || unit == '7' ? 4 : 5;
    std::string digits(data);
    while (digits.size() > static_cast<std::size_t>(decimals) + 1 && digits[0] == '0')
        digits.erase(0, 1);
    const std::size_t integer = digits.size() - static_cast<std::size_t>(decimals);
    return (sign == '-' ? "-" : "") + digits.substr(0, integer) + separator +
           digits.substr(integer);
}

// Each GSI line of the dump whose words are all well formed: the X, Y and Z
// texts the reader gives equal the exact decimals worked out here.
void CheckExactDecimals(std::string_view dump, char separator) {
    ForEachLine(dump, [&](std::string_view line) {
        GsiPoint point;
        if (ReadGsiLine(line, separator, point) != GsiLine::Point) return;
        const std::size_t dataSize = line[0] == '*' ? 16 : 8;
        const std::size_t start = line[0] == '*' ? 1 : 0;
        for (std::size_t at = start; at + 7 + dataSize <= line.size(); at += 8 + dataSize) {
            const std::string_view word = line.substr(at, 7 + dataSize);
            const std::string_view index = word.substr(0, 2);
            const std::string* text = index == "81"   ? &point.X
                                      : index == "82" ? &point.Y
                                      : index == "83" ? &point.Z
                                                      : nullptr;
            if (text == nullptr) continue;
            Check(*text == ExactDecimal(word[6], word.substr(7), word[5], separator),
                  "a coordinate word reads as the exact decimal of its data", line, *text);
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (const char separator : {'.', ','}) {
        fuzz::CheckDump(input, InstrumentKind::Leica, separator, data[0]);
        CheckExactDecimals(input, separator);
    }
    return 0;
}
