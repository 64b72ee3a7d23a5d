/*
 * Checks that ParseInstrumentLine reads a line by the rules of its InstrumentKind: fixed columns
 * for Sokkia and ZeissR4, comma-closed fields for PentaxCsv and free-form fields for Leica.
 * Whatever does not fit gives an empty optional, not an exception. Cases builds the table, using
 * Placed, R4 and ComposeSdrRecord to put texts at their columns, and one parameterized test
 * compares each row with the point expected or with none.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "InstrumentLine.h"
#include "SokkiaSdr.h"

namespace {

// A line with each text placed at its column (counted from 1), blanks between.
std::string Placed(std::initializer_list<std::pair<std::size_t, std::string>> parts) {
    std::string line;
    for (const auto& [column, text] : parts) {
        // Columns must start at 1, since column - 1 would wrap around for 0. Padding up to the
        // column also keeps the position within the string, as replace throws for a start past the
        // end.
        if (line.size() < column - 1) line.resize(column - 1, ' ');
        // Overwrites what already stands there and extends the line where the text runs past its
        // end. Of two overlapping texts the later one in the list wins.
        line.replace(column - 1, text.size(), text);
    }
    return line;
}

// A Zeiss R4 line: name at 11, "x" at 19, X at 20, "y" and Y at 40, "z" and Z at 60.
std::string R4(const std::string& name, const std::string& x, const std::string& y,
               const std::string& z, const std::string& tail = "") {
    // An empty tail still pads the line to 72 characters, so a row that needs a shorter line has
    // to cut it with substr.
    return Placed({{1, "   1  0012"},
                   {11, name},
                   {19, "x"},
                   {20, x},
                   {34, "y"},
                   {40, y},
                   {54, "z"},
                   {60, z},
                   {73, tail}});
}

// The tag takes columns 1 to 4, then name, X, Y, Z and code take 16 each, starting at 5, 21, 37,
// 53 and 69. The rows that cut this line rely on it: 52 characters end just before Z, and 56 leave
// "178." of it, which reads as 178.
const std::string kSdrExample =
    "08TP             N5229654.576       30806.140       178.436         T               ";

struct Expected {
    std::string name;
    Real x, y, z;
    std::string code;
};

struct LineCase {
    // Also used as the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* label;
    InstrumentKind kind;
    std::string line;
    char separator;
    // Empty when the line must give no point.
    std::optional<Expected> expected;
};

std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.label; }

std::vector<LineCase> Cases() {
    using K = InstrumentKind;
    // X starts at column 20 and Z at column 60. Cut to 63 characters, Z keeps "  10" of "  100.25"
    // and reads as 10. The text in the tail is not taken as a code, so the rows expect an empty
    // one.
    const std::string r4 = R4("1001", "   1000.123", "  -2000.5", "  100.25", "   m  CODE");
    // 68 characters end exactly behind Z, so the code field is absent altogether, not just blank.
    const std::string sdr68 = ComposeSdrRecord("P2", "1.5", "2.5", "3.5", "").substr(0, 68);
    // A CSV field counts only once a comma closes it: three commas give no point, four give a
    // point with an empty code, and the fifth closes the code. Tabs around a number are accepted
    // in the SDR X field and in the R4 Z field, but a tab before the number fails in the R4 X
    // field and in CSV. Free-form lines that make ParseFreeLine throw, such as "P1 100 200", give
    // no point here.
    return {
        {"SdrExample", K::Sokkia, kSdrExample, '.',
         Expected{"N52", 29654.576L, 30806.140L, 178.436L, "T"}},
        {"SdrLowerCaseTag", K::Sokkia, "08tp" + kSdrExample.substr(4), '.', std::nullopt},
        {"SdrShortTag", K::Sokkia, "08T", '.', std::nullopt},
        {"SdrEmpty", K::Sokkia, "", '.', std::nullopt},
        {"SdrEndsBeforeZ", K::Sokkia, kSdrExample.substr(0, 52), '.', std::nullopt},
        {"SdrEndsInZBeforeDigits", K::Sokkia,
         ComposeSdrRecord("P1", "1", "2", "   5", "").substr(0, 55), '.', std::nullopt},
        {"SdrEndsInZAfterDigits", K::Sokkia, kSdrExample.substr(0, 56), '.',
         Expected{"N52", 29654.576L, 30806.140L, 178.0L, ""}},
        {"SdrOf68Characters", K::Sokkia, sdr68, '.', Expected{"P2", 1.5L, 2.5L, 3.5L, ""}},
        {"SdrCutAtColumn84", K::Sokkia,
         ComposeSdrRecord("P3", "1", "2", "3", "ABCDEFGHIJKLMNOP") + "QRST", '.',
         Expected{"P3", 1.0L, 2.0L, 3.0L, "ABCDEFGHIJKLMNOP"}},
        {"SdrCodeWithInnerBlank", K::Sokkia, ComposeSdrRecord("P4", "1", "2", "3", " A B "), '.',
         Expected{"P4", 1.0L, 2.0L, 3.0L, "A B"}},
        // A 17-character name pushes its last letter into the X column.
        {"SdrShiftedByLongName", K::Sokkia,
         "08TPABCDEFGHIJKLMNOPQ29654.576       30806.140       178.436         T", '.',
         std::nullopt},
        {"SdrNumberWithUnit", K::Sokkia, ComposeSdrRecord("P5", "12.5m", "2", "3", ""), '.',
         std::nullopt},
        {"SdrTabsAroundNumber", K::Sokkia, ComposeSdrRecord("P6", "\t100.5\t", "2", "3", ""), '.',
         Expected{"P6", 100.5L, 2.0L, 3.0L, ""}},
        {"SdrDecimalComma", K::Sokkia, ComposeSdrRecord("P7", "29654,576", "1,5", "-2", "C"), ',',
         Expected{"P7", 29654.576L, 1.5L, -2.0L, "C"}},
        {"SdrDecimalCommaUnderPoint", K::Sokkia,
         ComposeSdrRecord("P7", "29654,576", "1,5", "-2", "C"), '.', std::nullopt},
        {"SdrAsCsv", K::PentaxCsv, kSdrExample, '.', std::nullopt},

        {"CsvUntrimmedNameAndCode", K::PentaxCsv, " P1 ,100,200,300, C ,", '.',
         Expected{" P1 ", 100.0L, 200.0L, 300.0L, " C "}},
        {"CsvFourFields", K::PentaxCsv, "P1,100,200,300", '.', std::nullopt},
        {"CsvCodeWithoutClosingComma", K::PentaxCsv, "P1,100,200,300,CODE", '.',
         Expected{"P1", 100.0L, 200.0L, 300.0L, ""}},
        {"CsvCodeClosed", K::PentaxCsv, "P1,100,200,300,CODE,", '.',
         Expected{"P1", 100.0L, 200.0L, 300.0L, "CODE"}},
        {"CsvMoreFields", K::PentaxCsv, "P1,100,200,300,CODE,MORE,7", '.',
         Expected{"P1", 100.0L, 200.0L, 300.0L, "CODE"}},
        {"CsvNoComma", K::PentaxCsv, "P1 100 200 300 C", '.', std::nullopt},
        {"CsvBlanksAroundNumbers", K::PentaxCsv, "P1, 100 ,  200,300 ,C,", '.',
         Expected{"P1", 100.0L, 200.0L, 300.0L, "C"}},
        {"CsvTabBeforeNumber", K::PentaxCsv, "P1,\t100,200,300,C,", '.', std::nullopt},
        {"CsvSignsAndExponent", K::PentaxCsv, "P1,1e3,-2.5,+3,,", '.',
         Expected{"P1", 1000.0L, -2.5L, 3.0L, ""}},
        {"CsvEmptyNameAndCode", K::PentaxCsv, ",1,2,3,,", '.', Expected{"", 1.0L, 2.0L, 3.0L, ""}},
        {"CsvEmptyNumber", K::PentaxCsv, "P1,1,,3,C,", '.', std::nullopt},
        // Every comma cuts a field, decimal commas too.
        {"CsvDecimalCommaSplits", K::PentaxCsv, "P1,12,5,200,300,", ',',
         Expected{"P1", 12.0L, 5.0L, 200.0L, "300"}},
        {"CsvPointUnderComma", K::PentaxCsv, "P1,12.5,1,2,C,", ',', std::nullopt},
        {"CsvEmpty", K::PentaxCsv, "", '.', std::nullopt},

        {"R4Line", K::ZeissR4, r4, '.', Expected{"1001", 1000.123L, -2000.5L, 100.25L, ""}},
        // Instruments write the capital: reading only the small letter lost
        // every point of a real dump.
        {"R4UpperCaseMark", K::ZeissR4, r4.substr(0, 18) + "X" + r4.substr(19), '.',
         Expected{"1001", 1000.123L, -2000.5L, 100.25L, ""}},
        {"R4Shorter", K::ZeissR4, r4.substr(0, 18), '.', std::nullopt},
        {"R4EndsBeforeZ", K::ZeissR4, r4.substr(0, 59), '.', std::nullopt},
        {"R4EndsInZ", K::ZeissR4, r4.substr(0, 63), '.',
         Expected{"1001", 1000.123L, -2000.5L, 10.0L, ""}},
        {"R4TabInX", K::ZeissR4, R4("1001", "\t1000.123", "1", "2"), '.', std::nullopt},
        {"R4TabInZ", K::ZeissR4, R4("1001", "1", "2", "\t3.5\t"), '.',
         Expected{"1001", 1.0L, 2.0L, 3.5L, ""}},
        {"R4LetterInY", K::ZeissR4, R4("1001", "1", "2O", "3"), '.', std::nullopt},
        {"R4DecimalComma", K::ZeissR4, R4("7", "1,25", "2", "3,5"), ',',
         Expected{"7", 1.25L, 2.0L, 3.5L, ""}},

        {"FreeLine", K::Leica, "P1,100;200\t300 CODE", '.',
         Expected{"P1", 100.0L, 200.0L, 300.0L, "CODE"}},
        {"FreeBlank", K::Leica, "", '.', std::nullopt},
        {"FreeSeparatorsOnly", K::Leica, "  ;, \t ", '.', std::nullopt},
        {"FreeNoZ", K::Leica, "P1 100 200", '.', std::nullopt},
        {"FreeLetterInY", K::Leica, "P1 100 2OO 300", '.', std::nullopt},
        {"FreeSdrLine", K::Leica, kSdrExample, '.', std::nullopt},
        {"UnknownKind", static_cast<InstrumentKind>(200), "P1 1 2 3", '.', std::nullopt},
    };
}

class ReadsInstrumentLine : public testing::TestWithParam<LineCase> {};

TEST_P(ReadsInstrumentLine, AsItsKindSays) {
    const LineCase& c = GetParam();
    const auto point = ParseInstrumentLine(c.line, c.kind, c.separator);
    // Compares presence first and ends the test on a mismatch, so below this line the point and
    // the expectation are either both set or both empty.
    ASSERT_EQ(point.has_value(), c.expected.has_value()) << "'" << c.line << "'";
    if (!point) return;
    // Names and codes are compared with their blanks, because CSV keeps " P1 " as it stands while
    // the SDR code " A B " comes back as "A B".
    EXPECT_EQ(point->Name, c.expected->name);
    EXPECT_EQ(point->X, c.expected->x);
    EXPECT_EQ(point->Y, c.expected->y);
    EXPECT_EQ(point->Z, c.expected->z);
    EXPECT_EQ(point->Code, c.expected->code);
}

// ValuesIn copies the rows, so the vector returned by Cases need not outlive the call.
INSTANTIATE_TEST_SUITE_P(Lines, ReadsInstrumentLine, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<LineCase>& info) {
                             return std::string(info.param.label);
                         });

// Checked at compile time without running the call. The operator covers the whole expression, so
// converting the literal to the parameter type must not be able to throw either.
static_assert(noexcept(ParseInstrumentLine("", InstrumentKind::Leica, '.')));

}  // namespace
