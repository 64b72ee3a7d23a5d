#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TextLines.h"

namespace {

struct SplitCase {
    std::string text;
    std::vector<std::string> lines;
};

TEST(TextLines, SplitsAtEveryKindOfLineBreak) {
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

}  // namespace
