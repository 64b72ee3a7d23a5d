// AngleListText against a plain re-implementation built on SplitLines: the
// angle list for the Pentax CSV instrument, nothing for every other.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FileCommands.h"
#include "FuzzCheck.h"
#include "TextLines.h"

namespace {

using fuzz::Check;

// The trim comes after the cut to 16 characters, so blanks inside those 16 count towards them and
// are not made up from further left.
std::string ExpectedAngles(std::string_view text) {
    std::string out;
    const auto lines = SplitLines(text);
    // The first two lines give no output, so a text of two lines or fewer expects an empty list.
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        std::string_view tag;  // columns 5 to 7
        if (line.size() >= 5) tag = line.substr(4, std::min<std::size_t>(3, line.size() - 4));
        std::string_view field;  // column 9 to the one before the last
        // A line of 10 characters gives column 9 alone. One of 30 gives 21 characters, of which
        // the last 16, columns 14 to 29, stay.
        if (line.size() >= 10) field = line.substr(8, line.size() - 1 - 8);
        std::string_view value = field;
        if (value.size() > 16) value.remove_prefix(value.size() - 16);
        out += Trimmed(value);
        // Added even where the line was too short for a field.
        out += "   ";
        if (tag == "PPD") out += "\r\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string written = AngleListText(text, 1);
    const std::string expected = ExpectedAngles(text);
    Check(
        written == expected, "the angle list of a Pentax CSV dump", text,
        "written \"" + fuzz::Escaped(written) + "\", expected \"" + fuzz::Escaped(expected) + "\"");

    constexpr std::uint16_t kOthers[] = {0, 2, 3, 0xFFFF};
    // The input's length picks the instrument, so no byte of the text is spent on it.
    const std::uint16_t other = kOthers[size % 4];
    Check(AngleListText(text, other).empty(), "the angle list of any other instrument is empty",
          text, "instrument " + std::to_string(other));
    return 0;
}
