/*
 * Checks ParseFreeLine on whole text lines, which blanks, tabs, commas and semicolons split into a
 * name, three coordinates and a code. A line ends in one of three ways, each with its own suite: a
 * point, an empty optional when it holds nothing but separators or a carriage return, or a
 * NotANumber exception that carries the text at fault. Table rows supply the line, the decimal
 * separator and the expectation.
 */
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "FreeLine.h"

namespace {

struct FreeCase {
    const char* line;
    char separator;
    const char* name;
    Real x, y, z;
    const char* code;
};

// GoogleTest finds this overload through the namespace of FreeCase and prints the quoted line in
// place of the raw bytes of the struct.
void PrintTo(const FreeCase& c, std::ostream* os) { *os << Quoted(c.line); }

class ReadsFreeLine : public testing::TestWithParam<FreeCase> {};

TEST_P(ReadsFreeLine, GivesPoint) {
    const FreeCase& c = GetParam();
    const auto point = ParseFreeLine(c.line, c.separator);
    // Ends the test when there is no point, because the checks below dereference the optional.
    ASSERT_TRUE(point.has_value()) << "'" << c.line << "'";
    EXPECT_EQ(point->Name, c.name);
    EXPECT_EQ(point->X, c.x);
    EXPECT_EQ(point->Y, c.y);
    EXPECT_EQ(point->Z, c.z);
    EXPECT_EQ(point->Code, c.code);
}

// A run of separators between fields counts as one, so "P1,,100,,200,,300" still gives 100, 200
// and 300. Inside the code a comma turns into a blank ("A,B" gives "A B"), double blanks stay, and
// separators at the end are dropped.
INSTANTIATE_TEST_SUITE_P(
    Lines, ReadsFreeLine,
    testing::Values(FreeCase{"P1 100 200 300", '.', "P1", 100, 200, 300, ""},
                    FreeCase{"P1,100;200\t300 CODE", '.', "P1", 100, 200, 300, "CODE"},
                    FreeCase{"  P1    100   200   300   C  ", '.', "P1", 100, 200, 300, "C"},
                    FreeCase{"P1 1.5e2 -2 +3", '.', "P1", 150, -2, 3, ""},
                    FreeCase{"100 200 300 400", '.', "100", 200, 300, 400, ""},
                    FreeCase{"P1 1 2 3 A,B", '.', "P1", 1, 2, 3, "A B"},
                    FreeCase{"P1 1 2 3 A  B", '.', "P1", 1, 2, 3, "A  B"},
                    FreeCase{"P1 1 2 3 \tC;\t,", '.', "P1", 1, 2, 3, "C"},
                    FreeCase{"P1,,100,,200,,300", '.', "P1", 100, 200, 300, ""},
                    FreeCase{"P1 1 2 3\r", '.', "P1", 1, 2, 3, ""},
                    FreeCase{"N52 29654.576 30806.140 178.436 T", '.', "N52", 29654.576L,
                             30806.140L, 178.436L, "T"},
                    // "," separates fields even where it is the decimal separator.
                    FreeCase{"P1 1,5 2 3", ',', "P1", 1, 5, 2, "3"},
                    FreeCase{"P1 -0 0 0", '.', "P1", -0.0L, 0, 0, ""}),
    NameByText<&FreeCase::line>());

class ReadsNoPoint : public testing::TestWithParam<const char*> {};

TEST_P(ReadsNoPoint, FromBlankLine) { EXPECT_FALSE(ParseFreeLine(GetParam(), '.').has_value()); }

// The parameter is a bare string with no member for NameByText to point at, so the name is built
// here.
INSTANTIATE_TEST_SUITE_P(Lines, ReadsNoPoint, testing::Values("", "  ;, \t ", ",,,", "\r"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return CaseName(info.index, info.param);
                         });

struct FailCase {
    const char* line;
    char separator;
    const char* text;  // the text that is not a number
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << Quoted(c.line); }

class FailsOnFreeLine : public testing::TestWithParam<FailCase> {};

TEST_P(FailsOnFreeLine, NamingTheText) {
    const FailCase& c = GetParam();
    // Caught by hand, not with EXPECT_THROW, because the text inside the exception is checked too.
    try {
        ParseFreeLine(c.line, c.separator);
        ADD_FAILURE() << "no failure for '" << c.line << "'";
    } catch (const NotANumber& e) {
        EXPECT_EQ(e.text(), c.text);
        EXPECT_EQ(std::string(e.what()),
                  "'" + std::string(c.text) + "' is not a valid floating point value");
    }
}

// A missing field fails as empty text: "P1 100" has no Y, so the text is "". Otherwise the first
// bad field is named, as X in "Name X Y Z". With ',' as decimal separator the point in "12.5" is
// no longer part of a number.
INSTANTIATE_TEST_SUITE_P(Lines, FailsOnFreeLine,
                         testing::Values(FailCase{"P1", '.', ""}, FailCase{"P1 100", '.', ""},
                                         FailCase{"P1 100 200", '.', ""}, FailCase{"100", '.', ""},
                                         FailCase{"P1 100 2OO 300", '.', "2OO"},
                                         FailCase{"Name X Y Z", '.', "X"},
                                         FailCase{"P1 1 2 3m CODE", '.', "3m"},
                                         FailCase{"P1 12.5 1 2", ',', "12.5"},
                                         FailCase{"P1 1e5000 1 2", '.', "1e5000"}),
                         NameByText<&FailCase::line>());

}  // namespace
