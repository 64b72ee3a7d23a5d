// The Trimble M5 reader on small dumps worked by hand: points through
// ReadPoints, the status words through the tally, a dump read from any line
// on as from its start, the blocks of one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Instruments.h"
#include "PointList.h"
#include "ReadAs.h"
#include "TextLines.h"
#include "TrimbleM5.h"

namespace {

constexpr InstrumentKind kM5 = InstrumentKind::TrimbleM5;

// A point as the coordinate file writes it: X the easting (M5 Y), Y the
// northing (M5 X).
struct Expected {
    std::string Name;
    double X, Y, Z;
};

struct M5Case {
    const char* Name;
    std::string Dump;
    std::vector<Expected> Points;
    std::vector<std::string> Words;  // each found in the status line
    std::vector<std::string> Absent = {};
};

// A value block as the columns put it: type (2), blank, value right-aligned
// (14), blank, unit (4).
std::string Block(const char* type = "", const char* value = "", const char* unit = "") {
    char text[32];
    std::snprintf(text, sizeof text, "%-2s %14s %-4s", type, value, unit);
    return text;
}

// The information block (27): a code from the left, the role letter in its
// column, the point number right-aligned.
std::string Info(const char* name, char role = ' ', const char* code = "") {
    char text[32];
    std::snprintf(text, sizeof text, "%-9s %c%16s", code, role, name);
    return text;
}

int g_address = 0;

// One line of 119 characters: "For M5|Adr nnnnn|type info|b3|b4|b5|" and the
// error column.
std::string Line(const char* type, const std::string& info, const std::string& b3 = Block(),
                 const std::string& b4 = Block(), const std::string& b5 = Block(),
                 char error = ' ') {
    char text[160];
    std::snprintf(text, sizeof text, "For M5|Adr %05d|%-3s %-27s|%s|%s|%s|%c", ++g_address % 100000,
                  type, info.c_str(), b3.c_str(), b4.c_str(), b5.c_str(), error);
    return text;
}

std::string Dump(std::initializer_list<std::string> lines) {
    std::string dump;
    for (const std::string& line : lines) dump += line + "\r\n";
    return dump;
}

std::string Coordinates(const char* name, const char* y, const char* x, const char* z,
                        char role = ' ', const char* unit = "m") {
    return Line("PI1", Info(name, role), Block("Y", y, unit), Block("X", x, unit),
                Block("Z", z, unit));
}

std::vector<M5Case> Cases() {
    return {
        {"CoordinateLines",
         Dump({Line("TI", "KN STAT"), Coordinates("K14", "2150.000", "5080.000", "101.000", 'S'),
               Coordinates("301", "2194.675", "5061.863", "100.273")}),
         {{"K14", 2150, 5080, 101}, {"301", 2194.675, 5061.863, 100.273}},
         {"2 points (Trimble M5)"},
         {"not read", "read by their"}},
        {"CoordinatesInFeet",
         Dump({Coordinates("7", "7053.150", "16666.010", "331.365", ' ', "ft")}),
         {{"7", 7053.150, 16666.010, 331.365}},
         {"1 point (Trimble M5)"}},
        // Padded otherwise: read by the separators, and the words say so.
        {"OtherPadding",
         "For M5 | Adr 00176 | PI1 DDKS S402 4201 | Y 56590.405 m | X 74968.796m | Z 334.784 m "
         "|\r\n",
         {{"4201", 56590.405, 74968.796, 334.784}},
         {"1 point (Trimble M5)", "M5 lines not of 119 characters read by their | separators"}},
        // A point without Z lies at height 0.
        {"WithoutZ",
         Dump({Line("PI1", Info("12"), Block("Y", "10.000", "m"), Block("X", "20.000", "m"))}),
         {{"12", 10, 20, 0}},
         {"1 point (Trimble M5)"}},
        {"MarkedInError",
         Dump({Coordinates("1", "10.000", "20.000", "1.000"),
               Line("PI1", Info("2"), Block("Y", "11.000", "m"), Block("X", "21.000", "m"),
                    Block("Z", "1.000", "m"), 'e')}),
         {{"1", 10, 20, 1}},
         {"1 point (Trimble M5); 1 M5 line not read (line 2: marked e (in error) by the "
          "instrument)"}},
        {"CoordinateNotANumber",
         Dump({Coordinates("1", "10.0x0", "20.000", "1.000")}),
         {},
         {"0 points (Trimble M5); 1 M5 line not read (line 1: coordinate not a number)"}},
        {"CutShort",
         "For M5|Adr 00001|PI1                           1|Y         10.000 m   |X    \r\n",
         {},
         {"1 M5 line not read (line 1: value blocks missing)"}},
    };
}

class TrimbleM5Dumps : public ::testing::TestWithParam<M5Case> {};

TEST_P(TrimbleM5Dumps, GivePointsAndWords) {
    const M5Case& c = GetParam();
    const std::vector<PointRecord> points = ReadPoints(c.Dump, kM5, '.');
    ASSERT_EQ(points.size(), c.Points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        SCOPED_TRACE(c.Points[i].Name);
        EXPECT_EQ(points[i].Name, c.Points[i].Name);
        EXPECT_NEAR(static_cast<double>(points[i].X), c.Points[i].X, 0.0005);
        EXPECT_NEAR(static_cast<double>(points[i].Y), c.Points[i].Y, 0.0005);
        EXPECT_NEAR(static_cast<double>(points[i].Z), c.Points[i].Z, 0.0005);
    }
    const std::string words =
        PointsStatusText(TallyPoints(c.Dump, kM5, '.'), kM5, std::nullopt, '.');
    for (const std::string& word : c.Words)
        EXPECT_NE(words.find(word), std::string::npos) << word << " in " << words;
    for (const std::string& word : c.Absent)
        EXPECT_EQ(words.find(word), std::string::npos) << word << " in " << words;
}

// Read from any line on by a reader advanced over the lines before it, a
// dump gives the points the whole reading gives from that line on.
TEST_P(TrimbleM5Dumps, SameFromAnyLine) {
    const std::vector<std::string_view> lines = SplitLines(GetParam().Dump);
    auto pointsOf = [](LineReader& reader, std::string_view line, std::vector<std::string>& out) {
        for (const LinePoint& p : reader.Read(line).Points) {
            Real x = 0, y = 0, z = 0;
            if (PointValues(p, '.', x, y, z))
                out.push_back(std::string(p.Name) + " " + std::to_string(static_cast<double>(x)) +
                              " " + std::to_string(static_cast<double>(y)) + " " +
                              std::to_string(static_cast<double>(z)) + " " + std::string(p.Code));
        }
    };
    for (std::size_t from = 0; from <= lines.size(); ++from) {
        SCOPED_TRACE(from);
        std::vector<std::string> whole, before, after;
        const auto reader = MakeLineReader(kM5, '.');
        for (std::size_t i = 0; i < lines.size(); ++i)
            pointsOf(*reader, lines[i], i < from ? before : whole);
        const auto advanced = MakeLineReader(kM5, '.');
        for (std::size_t i = 0; i < from; ++i)
            if (advanced->MayChangeState(lines[i])) advanced->Advance(lines[i]);
        const auto copy = advanced->Clone();
        for (std::size_t i = from; i < lines.size(); ++i) pointsOf(*copy, lines[i], after);
        EXPECT_EQ(after, whole);
    }
}

INSTANTIATE_TEST_SUITE_P(TrimbleM5, TrimbleM5Dumps, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TrimbleM5Line, BlocksByColumnsAndBySeparators) {
    const std::string line = Line("PI1", Info("301", 'A', "FENCE"), Block("SD", "48.227", "m"),
                                  Block("Hz", "112.0545", "DMS"), Block("V1", "91.1210", "DMS"));
    ASSERT_EQ(line.size(), 119u);
    M5Line m5;
    ASSERT_EQ(ReadM5Line(line, m5), M5LineFault::None);
    EXPECT_TRUE(m5.Columns);
    EXPECT_TRUE(m5.IsPoint());
    EXPECT_EQ(m5.Name, "301");
    EXPECT_EQ(m5.Role, 'A');
    EXPECT_EQ(m5.Code, "FENCE");
    ASSERT_NE(m5.Find("Hz"), nullptr);
    EXPECT_EQ(m5.Find("Hz")->ValueText, "112.0545");
    EXPECT_EQ(m5.Find("Hz")->Unit, "DMS");
    EXPECT_DOUBLE_EQ(m5.Find("SD")->Value.value, 48.227);
    EXPECT_FALSE(m5.Error);

    ASSERT_EQ(ReadM5Line("For M5 | Adr 176 | PI1 S402 | X 74968.796m | | |e", m5),
              M5LineFault::None);
    EXPECT_FALSE(m5.Columns);
    EXPECT_TRUE(m5.Error);
    EXPECT_EQ(m5.Find("X")->Unit, "m");
    EXPECT_EQ(m5.Find("X")->ValueText, "74968.796");

    EXPECT_EQ(ReadM5Line("For R4|KR    1001 X     1000.123 m", m5), M5LineFault::NotM5);
    EXPECT_EQ(ReadM5Line("For M5|Adr 00001|TI  KN STAT|", m5), M5LineFault::BlocksMissing);
}

TEST(TrimbleM5Table, RowByKind) {
    const Instrument* row = FindInstrument(kM5);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->Caption, "Trimble M5");
    EXPECT_STREQ(row->CliWord, "trimble-m5");
    EXPECT_EQ(&Instruments().back(), row);
    EXPECT_TRUE(row->IsRecord("For M5|Adr 00031|TI  KN STAT"));
    EXPECT_TRUE(row->IsRecord("For M5 | Adr 176"));
    EXPECT_FALSE(row->IsRecord("For R4|KR    1001"));
    EXPECT_FALSE(row->IsRecord("P1,1,2,3"));
}

}  // namespace
