/*
 * Checks the two steps that turn a blank-separated coordinate line into an import line.
 * FormatImportNumber writes one value with a sign, at least eight integer digits and three
 * decimals; ImportCoordinateLine yields the name, three numbers in that same form and the code,
 * each closed by a comma. A line without three readable numbers raises NotANumber with the text at
 * fault, and that includes a blank line.
 */
#include <gtest/gtest.h>

#include <string>

#include "CaseName.h"
#include "ImportLine.h"
#include "NumberText.h"

namespace {

struct ImportNumberCase {
    // A double, because the rounding rows depend on the exact binary value handed over.
    double value;
    char separator;
    const char* expected;
};

void PrintTo(const ImportNumberCase& c, std::ostream* os) { *os << Quoted(c.expected); }

class FormatsImportNumber : public testing::TestWithParam<ImportNumberCase> {};

TEST_P(FormatsImportNumber, SignedAndZeroFilled) {
    const ImportNumberCase& c = GetParam();
    EXPECT_EQ(FormatImportNumber(c.value, c.separator), c.expected);
}

// The sign is plus only for a value above zero, and it is chosen before rounding: 0.0 gives
// "-00000000.000" while 0.0001 gives "+00000000.000". Eight integer digits are a minimum, so
// 99999999.9996 rounds up and widens to "+100000000.000". 2.0625 is exact in binary, a true tie,
// and goes away from zero to 2.063.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatsImportNumber,
    testing::Values(ImportNumberCase{29654.576, '.', "+00029654.576"},
                    ImportNumberCase{-12.5, '.', "-00000012.500"},
                    ImportNumberCase{0.0, '.', "-00000000.000"},
                    ImportNumberCase{-0.0, '.', "-00000000.000"},
                    ImportNumberCase{123456789.5, '.', "+123456789.500"},
                    ImportNumberCase{0.0001, '.', "+00000000.000"},
                    ImportNumberCase{-0.0001, '.', "-00000000.000"},
                    ImportNumberCase{99999999.9996, '.', "+100000000.000"},
                    ImportNumberCase{99999999.9994, '.', "+99999999.999"},
                    // A double just below the half: the import's value, not the text.
                    ImportNumberCase{1.0005, '.', "+00000001.000"},
                    ImportNumberCase{2.0625, '.', "+00000002.063"},
                    ImportNumberCase{12.5, ',', "+00000012,500"}),
    NameByText<&ImportNumberCase::expected>());

struct ImportLineCase {
    const char* line;
    char separator;
    const char* expected;
};

void PrintTo(const ImportLineCase& c, std::ostream* os) { *os << Quoted(c.line); }

class ImportsLine : public testing::TestWithParam<ImportLineCase> {};

TEST_P(ImportsLine, AsCommaSeparatedLine) {
    const ImportLineCase& c = GetParam();
    EXPECT_EQ(ImportCoordinateLine(c.line, c.separator), c.expected);
}

// Runs of blanks between fields collapse, but those inside the code stay, as in "road  edge".
// Blanks and tabs before the name and blanks or a carriage return after the code are dropped. An
// absent code still gets its comma, so such a line ends in ",,". With ',' as decimal separator the
// numbers hold commas as well, so counting commas does not find the fields.
INSTANTIATE_TEST_SUITE_P(
    Lines, ImportsLine,
    testing::Values(
        ImportLineCase{"N52 29654.576 30806.14 178.436 T", '.',
                       "N52,+00029654.576,+00030806.140,+00000178.436,T,"},
        ImportLineCase{"A1 -12.5 0 3", '.', "A1,-00000012.500,-00000000.000,+00000003.000,,"},
        ImportLineCase{"P7   100.25    200.5   3.1   fence post", '.',
                       "P7,+00000100.250,+00000200.500,+00000003.100,fence post,"},
        ImportLineCase{"  C3 1 2 3 K", '.', "C3,+00000001.000,+00000002.000,+00000003.000,K,"},
        ImportLineCase{"\tC3  1  2  3  K  \r", '.',
                       "C3,+00000001.000,+00000002.000,+00000003.000,K,"},
        ImportLineCase{"100 -0 0.0001 -0.0001", '.',
                       "100,-00000000.000,+00000000.000,-00000000.000,,"},
        ImportLineCase{"B 1.0005 123456789.5 1e3 road  edge", '.',
                       "B,+00000001.000,+123456789.500,+00001000.000,road  edge,"},
        ImportLineCase{"C 12,5 -0,25 7 X", ',', "C,+00000012,500,-00000000,250,+00000007,000,X,"}),
    NameByText<&ImportLineCase::line>());

struct ImportFailCase {
    const char* line;
    const char* text;
};

void PrintTo(const ImportFailCase& c, std::ostream* os) { *os << Quoted(c.line); }

// Blank lines belong here: this import throws for them, where ParseFreeLine returns an empty
// optional.
class RefusesImportLine : public testing::TestWithParam<ImportFailCase> {};

TEST_P(RefusesImportLine, NamingTheText) {
    const ImportFailCase& c = GetParam();
    try {
        ImportCoordinateLine(c.line, '.');
        // Reached only when the call returns; without it a line wrongly accepted would pass
        // unnoticed.
        ADD_FAILURE() << "no failure for '" << c.line << "'";
    } catch (const NotANumber& e) {
        EXPECT_EQ(e.text(), c.text);
        EXPECT_EQ(std::string(e.what()),
                  "'" + std::string(c.text) + "' is not a valid floating point value");
    }
}

// A missing number is reported as empty text, so "P1 1 2" names "". 1e400 is well formed but
// beyond the range of a double, whose largest value is about 1.8e308, and is refused like any
// other bad text.
INSTANTIATE_TEST_SUITE_P(Lines, RefusesImportLine,
                         testing::Values(ImportFailCase{"", ""}, ImportFailCase{"    ", ""},
                                         ImportFailCase{"P1 abc 2 3", "abc"},
                                         ImportFailCase{"P1 1 2", ""},
                                         // A tab is no separator here.
                                         ImportFailCase{"P1 1\t2 3 4", "1\t2"},
                                         ImportFailCase{"P1 1 2 3m K", "3m"},
                                         ImportFailCase{"P1 1e400 2 3", "1e400"}),
                         NameByText<&ImportFailCase::line>());

}  // namespace
