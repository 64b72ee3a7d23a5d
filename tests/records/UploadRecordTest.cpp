#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "FreeLine.h"
#include "InstrumentLine.h"
#include "OutputFile.h"
#include "SokkiaSdr.h"
#include "TextLines.h"
#include "UploadRecord.h"

namespace {

std::string Spaces(std::size_t n) { return std::string(n, ' '); }

struct SdrNumberCase {
    Real value;
    char separator;
    const char* expected;
};

void PrintTo(const SdrNumberCase& c, std::ostream* os) { *os << Quoted(c.expected); }

class FormatsSdrNumber : public testing::TestWithParam<SdrNumberCase> {};

TEST_P(FormatsSdrNumber, FourDecimalsPaddedTo16) {
    const SdrNumberCase& c = GetParam();
    EXPECT_EQ(FormatSdrNumber(c.value, c.separator), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Values, FormatsSdrNumber,
                         testing::Values(SdrNumberCase{-12.5L, '.', "-12.5000        "},
                                         SdrNumberCase{2.00005L, '.', "2.0001          "},
                                         SdrNumberCase{-2.00005L, '.', "-2.0001         "},
                                         SdrNumberCase{-0.00004L, '.', "0.0000          "},
                                         SdrNumberCase{0.0L, '.', "0.0000          "},
                                         SdrNumberCase{29654.576L, ',', "29654,5760      "},
                                         SdrNumberCase{12345678901.0L, '.', "12345678901.0000"},
                                         SdrNumberCase{1234567890123.25L, '.',
                                                       "1234567890123.2500"}),
                         NameByText<&SdrNumberCase::expected>());

struct PadCase {
    const char* text;
    std::size_t width;
    std::string expected;
};

void PrintTo(const PadCase& c, std::ostream* os) { *os << Quoted(c.text) << " in " << c.width; }

class PadsRight : public testing::TestWithParam<PadCase> {};

TEST_P(PadsRight, TrimmedThenPadded) {
    const PadCase& c = GetParam();
    EXPECT_EQ(PadRight(c.text, c.width), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, PadsRight,
                         testing::Values(PadCase{"A B", 16, "A B" + Spaces(13)},
                                         PadCase{" \tC\r ", 4, "C   "}, PadCase{"", 3, "   "},
                                         PadCase{"exactly16chars!!", 16, "exactly16chars!!"},
                                         PadCase{"ABCDEFGHIJKLMNOPQR", 16, "ABCDEFGHIJKLMNOPQR"}),
                         NameByText<&PadCase::text>());

TEST(ComposeSdrRecordTest, FieldsAsGivenInTheirColumns) {
    // The first of the default upload lines: three decimals, as typed.
    EXPECT_EQ(ComposeSdrRecord("N52", "29654.576", "30806.140", "178.436", "T"),
              "08TP             N5229654.576       30806.140       178.436         T" + Spaces(15));
    // Nothing trimmed, nothing cut.
    EXPECT_EQ(ComposeSdrRecord(" A ", "", "1", "2", " C"), "08TP" + Spaces(13) + " A " +
                                                               Spaces(16) + "1" + Spaces(15) + "2" +
                                                               Spaces(15) + " C" + Spaces(14));
    EXPECT_EQ(ComposeSdrRecord("N", "12345678901234567", "1", "2", "C").substr(20, 18),
              "123456789012345671");
}

std::string ComposeFrom(const char* line, char separator = '.') {
    const auto point = ParseFreeLine(line, separator);
    EXPECT_TRUE(point.has_value()) << line;
    return point ? ComposeUploadRecord(*point, separator) : std::string();
}

TEST(ComposeUploadRecordTest, FixedColumns) {
    const std::string record = ComposeFrom("N52 29654.576 30806.140 178.436 T");
    EXPECT_EQ(record,
              "08TP             N5229654.5760      30806.1400      178.4360        T      "
              "         ");
    EXPECT_EQ(record.size(), 84u);
}

TEST(ComposeUploadRecordTest, ColumnsOfCodeAndSigns) {
    EXPECT_EQ(ComposeFrom("P1 1 2 3").substr(68), Spaces(16));
    EXPECT_EQ(ComposeFrom("P1 1 2 3 A B").substr(68), "A B" + Spaces(13));
    EXPECT_EQ(ComposeFrom("P1 -12.5 2.00005 0").substr(20, 32), "-12.5000        2.0001          ");
    const PointRecord point{"N52", 29654.576L, -0.5L, 2, ""};
    EXPECT_EQ(ComposeUploadRecord(point, ',').substr(20, 32), "29654,5760      -0,5000         ");
}

TEST(ComposeUploadRecordTest, LongFieldsAreWrittenWholeAndShiftTheRest) {
    const std::string wideX = ComposeFrom("P1 1234567890123.25 2 3 C");
    EXPECT_EQ(wideX.size(), 86u);
    EXPECT_EQ(wideX.substr(20, 18), "1234567890123.2500");
    EXPECT_EQ(wideX.substr(38), "2.0000          3.0000          C               ");

    const std::string longName = ComposeFrom("ABCDEFGHIJKLMNOPQ 1 2 3");
    EXPECT_EQ(longName.size(), 85u);
    EXPECT_EQ(longName.substr(0, 22), "08TPABCDEFGHIJKLMNOPQ1");

    PointRecord point{"P", 1, 2, 3, "CODE-LONGER-THAN-16"};
    EXPECT_EQ(ComposeUploadRecord(point, '.').substr(68), "CODE-LONGER-THAN-16");
}

TEST(ComposeUploadRecordTest, ReadsBackAsSokkiaRecord) {
    const PointRecord points[] = {
        {"N52", 29654.576L, 30806.140L, 178.436L, "T"},
        {"A", -12.34567L, 0.00004L, 2.00005L, "KERB LINE"},
        {"1234567890123456", 999999999.99999L, -0.5L, 1e-9L, ""},
        {"P", 1.0L / 3, -2.0L / 3, 123456.78905L, "X"},
    };
    for (const char separator : {'.', ','}) {
        for (const PointRecord& point : points) {
            const std::string record = ComposeUploadRecord(point, separator);
            const auto back = ParseInstrumentLine(record, InstrumentKind::Sokkia, separator);
            ASSERT_TRUE(back.has_value()) << record;
            EXPECT_EQ(back->Name, point.Name);
            EXPECT_EQ(back->Code, point.Code);
            for (const auto& [read, written] :
                 {std::pair{back->X, point.X}, {back->Y, point.Y}, {back->Z, point.Z}}) {
                const Real rounded = ReadNumber(FormatFixed(written, 4, separator), separator);
                EXPECT_EQ(read, rounded) << record;
            }
        }
    }
}

TEST(ConvertToUploadRecordsTest, CoordinateListFile) {
    const std::string list = ReadWholeFile(QUORVANE_TEST_DATA "/records-coordinate-list.txt");
    std::vector<std::string> records;
    ConvertToUploadRecords(list, '.', records);
    EXPECT_EQ(JoinLines(records), ReadWholeFile(QUORVANE_TEST_DATA "/records-upload-lines.txt"));
}

TEST(ConvertToUploadRecordsTest, EmptyTextGivesNothing) {
    std::vector<std::string> records;
    ConvertToUploadRecords("", '.', records);
    ConvertToUploadRecords("\r\n\r\n  \t\r\n", '.', records);
    EXPECT_TRUE(records.empty());
}

TEST(ConvertToUploadRecordsTest, BlankLineBetweenPoints) {
    std::vector<std::string> records;
    ConvertToUploadRecords("A 1 2 3\r\nB 4 5 6\r\n\r\nC 7 8 9\r\n", '.', records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].substr(0, 20), "08TP" + Spaces(15) + "C");
}

struct StopCase {
    const char* text;
    std::size_t recordsBefore;
    const char* message;
    std::size_t lineIndex;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << Quoted(c.text); }

class StopsConversion : public testing::TestWithParam<StopCase> {};

TEST_P(StopsConversion, KeepingRecordsBefore) {
    const StopCase& c = GetParam();
    std::vector<std::string> records;
    try {
        ConvertToUploadRecords(c.text, '.', records);
        ADD_FAILURE() << "no failure";
    } catch (const NotANumber& e) {
        EXPECT_STREQ(e.what(), c.message);
        EXPECT_EQ(e.lineIndex(), c.lineIndex);
    }
    EXPECT_EQ(records.size(), c.recordsBefore);
}

INSTANTIATE_TEST_SUITE_P(Texts, StopsConversion,
                         testing::Values(StopCase{"Name X Y Z\r\nP1 1 2 3\r\n", 0,
                                                  "'X' is not a valid floating point value", 0},
                                         StopCase{"P1 1 2 3\r\nP2 1 2\r\nP3 1 2 3\r\n", 1,
                                                  "'' is not a valid floating point value", 1},
                                         StopCase{"P1 1 2 3\nP2 4 5 6\nP3 7 8 9m\nP4 1 2 3", 2,
                                                  "'9m' is not a valid floating point value", 2},
                                         // Blank lines hold no record but count as lines.
                                         StopCase{"P1 1 2 3\r\n\n  \rP2 x 2 3\r\n", 1,
                                                  "'x' is not a valid floating point value", 3}),
                         NameByText<&StopCase::text>());

}  // namespace
