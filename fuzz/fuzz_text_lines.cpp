// SplitLines and ForEachLine: the lines and their breaks make up the text
// exactly, and lines joined with CR LF split into the same lines. Trimmed
// against a byte-by-byte trim.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "TextLines.h"

namespace {

using fuzz::Check;

// The length of the line break at text[i], or 0: CR LF is one break of two.
std::size_t BreakAt(std::string_view text, std::size_t i) {
    // The caller must keep i below the text's size. A CR at the very end is a break of one byte.
    if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return text[i] == '\n' ? 1 : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    std::size_t breaks = 0;
    std::size_t breakBytes = 0;
    bool endsWithBreak = false;
    // Counts the breaks without the functions under test. "a\r\n\nb" gives 2 breaks of 3 bytes in
    // all and does not end with one, so 3 lines are expected: "a", an empty one and "b".
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = BreakAt(text, i);
        if (n > 0) {
            ++breaks;
            breakBytes += n;
            i += n;
            endsWithBreak = i == text.size();
        } else {
            ++i;
            endsWithBreak = false;
        }
    }

    const std::vector<std::string_view> lines = SplitLines(text);
    std::vector<std::string_view> visited;
    ForEachLine(text, [&](std::string_view line) { visited.push_back(line); });
    Check(visited.size() == lines.size(), "ForEachLine visits SplitLines' lines", text);
    // Addresses are compared, not contents, so both functions must give views of the same places
    // in the text; two empty lines would otherwise look alike.
    for (std::size_t i = 0; i < lines.size(); ++i)
        Check(visited[i].data() == lines[i].data() && visited[i].size() == lines[i].size(),
              "ForEachLine visits SplitLines' lines", text);

    // An empty text has no lines, "\n" has one empty line, and "a\n" has one line, not a second
    // empty one.
    const std::size_t expectedCount = breaks + (!text.empty() && !endsWithBreak ? 1 : 0);
    Check(lines.size() == expectedCount,
          "one line per break, and one more for text after the last break", text,
          std::to_string(lines.size()) + " lines, " + std::to_string(breaks) + " breaks");

    std::size_t total = 0;
    std::size_t at = 0;  // where the next line must start in `text`
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        Check(line.find_first_of("\r\n") == std::string_view::npos, "a line holds no CR or LF",
              text);
        Check(line.data() == text.data() + at, "lines follow each other through the text", text,
              "line " + std::to_string(i));
        total += line.size();
        at += line.size();
        // The last line may have no break after it; BreakAt would then read past the end.
        if (at < text.size()) at += BreakAt(text, at);
    }
    Check(at == text.size(), "the lines and their breaks reach the text's end", text);
    Check(total + breakBytes == text.size(), "the lines' length and the breaks' make the text",
          text);

    const std::vector<std::string> owned(lines.begin(), lines.end());
    const std::string joined = JoinLines(owned);
    Check(joined.size() == total + 2 * lines.size(), "JoinLines ends every line with CR LF", text);
    // These views point into joined, which must outlive them. A lone CR or LF has become CR LF by
    // now, so only the lines are compared, not the whole text.
    const std::vector<std::string_view> again = SplitLines(joined);
    Check(again.size() == lines.size(), "lines joined with CR LF split into as many", text);
    for (std::size_t i = 0; i < lines.size(); ++i)
        Check(again[i] == lines[i], "lines joined with CR LF split into the same lines", text,
              "line " + std::to_string(i));

    // The casts matter where char is signed: bytes from 128 up would be negative and count as
    // blanks. In an all-blank text first runs to the end, so Trimmed must give an empty view
    // placed there.
    std::size_t first = 0, last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
    const std::string_view trimmed = Trimmed(text);
    Check(trimmed.data() == text.data() + first && trimmed.size() == last - first,
          "Trimmed takes off every byte of 0 to 32 at both ends, and no other", text);
    return 0;
}
