/*
 * Checks cutting text into lines, joining lines and trimming blanks. Most cases come from tables
 * of inputs with their expected results. One trimming test instead builds many random texts and
 * compares each result with a plain loop over the bytes. Splitting and joining are also run one
 * after the other to show that they undo each other for lines without breaks inside.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CaseName.h"
#include "TextLines.h"

namespace {

struct SplitCase {
    std::string text;
    std::vector<std::string> lines;
};

TEST(TextLines, SplitsAtEveryKindOfLineBreak) {
    // A break ends a line and opens none after it, so "a\r\nb\r\n" gives two lines, not three, and
    // empty text gives none. CR LF counts as one break, but LF CR counts as two.
    const SplitCase cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\nd", {"a", "b", "c", "d"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\r", {"a", ""}},
        {"\r\n\r\n", {"", ""}},
        {" a \t\r\n", {" a \t"}},
        {std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (auto line : SplitLines(c.text)) got.emplace_back(line);
        EXPECT_EQ(got, c.lines) << "text: " << c.text;
    }
}

TEST(TextLines, JoinedLinesEachEndWithCrLf) {
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({""}), "\r\n");
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    // Joining and splitting again gives the same lines.
    const std::vector<std::string> lines = {"08TP  x", "", "  y "};
    const std::string text = JoinLines(lines);
    std::vector<std::string> again;
    for (auto line : SplitLines(text)) again.emplace_back(line);
    EXPECT_EQ(again, lines);
}

TEST(TextLines, TrimmedRemovesControlCharactersAndSpacesOnly) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\r\n\x01P1\x1f ", "P1"},
        {"  A  B  ", "A  B"},
        {"\x7f"
         "A\x7f",
         "\x7f"
         "A\x7f"},  // DEL is above 32
        {"\xa0"
         "A",
         "\xa0"
         "A"},  // so is a Latin-1 no-break space
        {std::string("\0A\0", 3), "A"},
    };
    for (const auto& c : cases) EXPECT_EQ(Trimmed(c.text), c.trimmed) << c.text;
}

// Texts long enough to be trimmed eight bytes at a time, with every byte
// around 32 and the high ones at every place.
TEST(TextLines, TrimmedLongTextsByteForByte) {
    const char kBytes[] = {'\0', '\x01', '\x1f', ' ', '!', 'A', '\x7f', '\x80', '\xa0', '\xff'};
    // A fixed start value gives the same texts on every run, so a failure can be repeated.
    std::uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::size_t>(state >> 33);
    };
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const std::size_t length = next() % 40;
        const bool blanky = i % 2 == 0;  // mostly blanks, as the columns are
        for (std::size_t k = 0; k < length; ++k)
            text += blanky && next() % 4 != 0 ? ' ' : kBytes[next() % sizeof kBytes];
        // The slow reference. A text of blanks alone leaves first == last == size.
        std::size_t first = 0, last = text.size();
        while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
        while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
        const std::string_view trimmed = Trimmed(text);
        // Comparing addresses shows that the result is a view into text and not a copy, even when
        // it is empty.
        ASSERT_EQ(trimmed.data(), text.data() + first) << Quoted(text);
        ASSERT_EQ(trimmed.size(), last - first) << Quoted(text);
    }
}

}  // namespace
