// The Trimble M5 reader on small dumps worked by hand: points through
// ReadPoints, the status words through the tally, a dump read from any line
// on as from its start, the blocks of one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "DumpCase.h"
#include "Instruments.h"
#include "PointList.h"
#include "ReadAs.h"
#include "TextLines.h"
#include "TrimbleM5.h"

namespace {

constexpr InstrumentKind kM5 = InstrumentKind::TrimbleM5;

// Points as the coordinate file writes them: X the easting (M5 Y), Y the
// northing (M5 X).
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

std::string Shot(const char* name, const char* distance, const char* horizontal, const char* zenith,
                 const char* angle, const char* length = "m", char role = ' ',
                 const char* vertical = "V1", const char* distanceType = "SD") {
    return Line("PI1", Info(name, role), Block(distanceType, distance, length),
                Block("Hz", horizontal, angle), Block(vertical, zenith, angle));
}

// Worked by hand. Station K14 at Y (east) 2150, X (north) 5080, Z 101;
// th 1.300, ih 1.585. The reference point K15 at Y 2150, X 5180, Z 101.285
// (due north, level with the instrument's axis less the target height)
// measured 100.004 on Hz 0, V1 100 gon: 0.004 m beyond it.
// 301: SD 48.227, Hz 112 deg 05'45", V1 91 deg 12'10":
//   HD = 48.227 sin V1 = 48.21620, E = 2150 + HD sin Hz = 2194.67517,
//   N = 5080 + HD cos Hz = 5061.86308, Z = 101 + 1.585 + SD cos V1 - 1.3
//   = 100.27267; the instrument's own line gives 2194.676, 5061.864,
//   100.274: within 0.05 m of it, a check and no second point.
// 302: SD 35.5, Hz 250 gon, V1 98.5 gon: HD 35.49014, E 2150 - 25.09532 =
//   2124.90468, N 5054.90468, Z 101 + 1.585 + 0.83637 - 1.3 = 102.12137.
// 303: SD 20, Hz 45 deg, V1 90 deg: E 2164.14214, N 5094.14214,
//   Z 101 + 1.585 - 1.3 = 101.285.
std::string Survey() {
    return Dump({Line("TI", "KN STAT"), Coordinates("K14", "2150.000", "5080.000", "101.000", 'S'),
                 Line("TI", "INPUT", Block("th", "1.300", "m"), Block("ih", "1.585", "m")),
                 Coordinates("K15", "2150.000", "5180.000", "101.285", 'A'),
                 Shot("K15", "100.004", "0.0000", "100.0000", "gon", "m", 'A'),
                 Line("TI", "", Block("Om", "0.0000", "gon")),
                 Shot("301", "48.227", "112.0545", "91.1210", "DMS"),
                 Coordinates("301", "2194.676", "5061.864", "100.274"),
                 Shot("302", "35.500", "250.0000", "98.5000", "gon"),
                 Shot("303", "20.000", "45.0000", "90.0000", "DEG"),
                 Shot("304", "12.000", "10.0000", "88.0000", "DMS", "m", ' ', "V2"),
                 Line("PI1", Info("305"), Block("SD", "1.000", "m"), Block("Hz", "1.0000", "gon"),
                      Block("V1", "100.0000", "gon"), 'e')});
}

std::vector<DumpCase> Cases() {
    return {
        {"Survey",
         Survey(),
         {{"K14", 2150, 5080, 101},
          {"K15", 2150, 5180, 101.285},
          {"301", 2194.67517, 5061.86308, 100.27267},
          {"302", 2124.90468, 5054.90468, 102.12137},
          {"303", 2164.14214, 5094.14214, 101.285}},
         {"5 points (Trimble M5: 2 coordinates, 3 from observations)",
          "1 observation not computed (line 11: vertical angle V2 is no zenith angle)",
          "1 M5 line not read (line 12: marked e (in error) by the instrument)",
          "backsight K14 to K15: 0.004 m"},
         {"taken as", "0, 0, 0", "off"}},
        // Shots without Y/X/Z lines of their own, from a station of Z
        // alone on a point given before; a point in HD, Hz, h mode:
        //   E 2150 + 30 = 2180, N 5080, Z 101 + 1.585 + 2.5 - 1.3 = 103.785;
        // in HD, Hz, Z mode (307, 10 m north at Z 105); in mil and grd
        // (308: 1600 mil is east, V1 100 grd level: Z 101.285).
        {"ShotsWithoutCoordinateLines",
         Dump({Coordinates("K14", "2150.000", "5080.000", "90.000"),
               Line("PI1", Info("K14", 'S'), Block("Z", "101.000", "m")),
               Line("TI", "INPUT", Block("th", "1.300", "m"), Block("ih", "1.585", "m")),
               Shot("303", "20.000", "45.0000", "90.0000", "DEG"),
               Line("PI1", Info("306"), Block("HD", "30.000", "m"), Block("Hz", "100.0000", "gon"),
                    Block("h", "2.500", "m")),
               Shot("302", "35.500", "250.0000", "98.5000", "gon"),
               Line("PI1", Info("307"), Block("HD", "10.000", "m"), Block("Hz", "0.0000", "grd"),
                    Block("Z", "105.000", "m")),
               Line("PI1", Info("308"), Block("SD", "10.000", "m"), Block("Hz", "1600.000", "mil"),
                    Block("V1", "100.0000", "grd"))}),
         {{"K14", 2150, 5080, 90},
          {"303", 2164.14214, 5094.14214, 101.285},
          {"306", 2180, 5080, 103.785},
          {"302", 2124.90468, 5054.90468, 102.12137},
          {"307", 2150, 5090, 105},
          {"308", 2160, 5080, 101.285}},
         {"6 points (Trimble M5: 1 coordinate, 5 from observations)"},
         {"0, 0, 0"}},
        // Shots alone, then with their Y/X/Z lines, and a shot on the last
        // line: each shot gives its point on its own line, nothing waits for
        // a line that may never come. 302's own line lies within 0.05 m of
        // the shot; 301's 0.1 m north of it is named.
        {"ShotsAloneThenWithCoordinateLines",
         Dump({Coordinates("K14", "2150.000", "5080.000", "101.000", 'S'),
               Line("TI", "INPUT", Block("th", "1.300", "m"), Block("ih", "1.585", "m")),
               Shot("303", "20.000", "45.0000", "90.0000", "DEG"),
               Shot("302", "35.500", "250.0000", "98.5000", "gon"),
               Coordinates("302", "2124.905", "5054.905", "102.121"),
               Shot("301", "48.227", "112.0545", "91.1210", "DMS"),
               Coordinates("301", "2194.675", "5061.963", "100.273"),
               Shot("303", "20.000", "45.0000", "90.0000", "DEG")}),
         {{"K14", 2150, 5080, 101},
          {"303", 2164.14214, 5094.14214, 101.285},
          {"302", 2124.90468, 5054.90468, 102.12137},
          {"301", 2194.67517, 5061.86308, 100.27267},
          {"303", 2164.14214, 5094.14214, 101.285}},
         {"5 points (Trimble M5: 1 coordinate, 4 from observations)",
          "1 M5 line not read (line 7: the instrument's coordinates more than 0.05 m from its "
          "shot's)"}},
        // Feet: station at E 7053.150, N 16666.010, Z 331.365 ft, ih 5.200,
        // th 4.265, SD 158.225 ft on the angles of 301:
        //   E 7199.72202, N 16606.50569, Z 328.97872;
        // 302 100 ft east, level: Z 331.365 + 5.2 - 4.265 = 332.300. Its own
        // Y/X/Z line 0.1 ft (3 cm) north of that agrees within 0.05 m.
        {"Feet",
         Dump({Coordinates("K14", "7053.150", "16666.010", "331.365", 'S', "ft"),
               Line("TI", "INPUT", Block("th", "4.265", "ft"), Block("ih", "5.200", "ft")),
               Shot("301", "158.225", "112.0545", "91.1210", "DMS", "ft"),
               Shot("302", "100.000", "90.0000", "90.0000", "DEG", "ft"),
               Coordinates("302", "7153.150", "16666.110", "332.300", ' ', "ft")}),
         {{"K14", 7053.150, 16666.010, 331.365},
          {"301", 7199.72202, 16606.50569, 328.97872},
          {"302", 7153.150, 16666.010, 332.300}},
         {"3 points (Trimble M5: 1 coordinate, 2 from observations)"},
         {"not read"}},
        {"MetresAndFeetMixed",
         Dump({Coordinates("K14", "2150.000", "5080.000", "101.000", 'S'),
               Shot("301", "158.225", "112.0545", "91.1210", "DMS", "ft")}),
         {{"K14", 2150, 5080, 101}},
         {"1 observation not computed (line 2: metres and feet mixed)"}},
        // Angles without a unit before any other: gon, and the words say so.
        // Before any station: at 0, 0, 0 with Hz an azimuth: 50 gon, level,
        // 10 m: E 7.07107, N 7.07107.
        {"AngleWithoutUnit",
         Dump({Shot("1", "10.000", "50.0000", "100.0000", ""),
               Shot("2", "10.000", "50.0000", "100.0000", "")}),
         {{"1", 7.07107, 7.07107, 0}, {"2", 7.07107, 7.07107, 0}},
         {"2 points, 2 from observations of a station without coordinates (0, 0, 0)",
          "M5 angles without a unit taken as gon"}},
        {"UnknownAngleUnit",
         Dump({Coordinates("K14", "2150.000", "5080.000", "101.000", 'S'),
               Shot("301", "48.227", "112.0545", "91.1210", "xyz")}),
         {{"K14", 2150, 5080, 101}},
         {"1 observation not computed (line 2: unit not understood)"}},
        // 91 deg 72 min is no DDD.MMSS angle: computed as 92 deg 12'10"
        // all the same (no heights: E 2194.65200, N 5061.87249, Z 99.14633),
        // and named.
        {"ImpossibleMinutes",
         Dump({Coordinates("K14", "2150.000", "5080.000", "101.000", 'S'),
               Shot("301", "48.227", "112.0545", "91.7210", "DMS"),
               Shot("302", "35.500", "250.0000", "98.5000", "gon")}),
         {{"K14", 2150, 5080, 101},
          {"301", 2194.65200, 5061.87249, 99.14633},
          {"302", 2124.90468, 5054.90468, 101.83637}},
         {"3 points", "60 or more"}},
        // A backsight measured 0.104 m beyond the known point is off.
        {"BacksightOff",
         Dump({Coordinates("K14", "2150.000", "5080.000", "101.000", 'S'),
               Line("TI", "INPUT", Block("th", "1.300", "m"), Block("ih", "1.585", "m")),
               Coordinates("K15", "2150.000", "5180.000", "101.285", 'A'),
               Shot("K15", "100.104", "0.0000", "100.0000", "gon", "m", 'A')}),
         {{"K14", 2150, 5080, 101}, {"K15", 2150, 5180, 101.285}},
         {"backsight K14 to K15: 0.104 m off"}},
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
        {"YWithoutX",
         Dump({Line("PI1", Info("1"), Block("Y", "10.000", "m"), Block("Z", "1.000", "m"))}),
         {},
         {"0 points (Trimble M5); 1 M5 line not read (line 1: Y or X missing)"}},
        // After KN STAT the next point line is the station, role letter or
        // not: the shot of 303 (20 m at 45 deg, level) goes from K14.
        {"KnownStationWithoutRoleLetter",
         Dump({Line("TI", "KN STAT"), Coordinates("K14", "2150.000", "5080.000", "101.000"),
               Shot("303", "20.000", "45.0000", "90.0000", "DEG"),
               Shot("302", "10.000", "0.0000", "90.0000", "DEG")}),
         {{"K14", 2150, 5080, 101}, {"303", 2164.14214, 5094.14214, 101}, {"302", 2150, 5090, 101}},
         {"3 points (Trimble M5: 1 coordinate, 2 from observations)"},
         {"0, 0, 0"}},
        {"CutShort",
         "For M5|Adr 00001|PI1                           1|Y         10.000 m   |X    \r\n",
         {},
         {"1 M5 line not read (line 1: value blocks missing)"}},
    };
}

class TrimbleM5Dumps : public ::testing::TestWithParam<DumpCase> {};

TEST_P(TrimbleM5Dumps, GivePointsAndWords) { ExpectDumpGives(GetParam(), kM5); }

TEST_P(TrimbleM5Dumps, SameFromAnyLine) { ExpectSameFromAnyLine(GetParam().Dump, kM5); }

INSTANTIATE_TEST_SUITE_P(TrimbleM5, TrimbleM5Dumps, ::testing::ValuesIn(Cases()), DumpCaseName);

// 301 of the survey with its angles' unit left out: DDD.MMSS as the
// operator chose, until an angle names its unit; then that unit.
TEST(TrimbleM5AngleUnit, TheOperatorsChoiceUntilTheDumpNamesOne) {
    const std::string dump =
        Dump({Coordinates("K14", "2150.000", "5080.000", "101.000", 'S'),
              Line("TI", "INPUT", Block("th", "1.300", "m"), Block("ih", "1.585", "m")),
              Shot("301", "48.227", "112.0545", "91.1210", ""),
              Shot("303", "20.000", "50.0000", "100.0000", "gon"),
              Shot("302", "35.500", "250.0000", "98.5000", "")});
    std::vector<std::string> assumptions;
    const auto points = ReadWith(dump, kM5, {AngleUnit::DegreesSexagesimal}, assumptions);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[1].Name, "301");
    EXPECT_NEAR(static_cast<double>(points[1].X), 2194.67517, 0.0005);
    EXPECT_NEAR(static_cast<double>(points[1].Y), 5061.86308, 0.0005);
    EXPECT_NEAR(static_cast<double>(points[1].Z), 100.27267, 0.0005);
    EXPECT_EQ(points[3].Name, "302");
    EXPECT_NEAR(static_cast<double>(points[3].X), 2124.90468, 0.0005);
    EXPECT_NEAR(static_cast<double>(points[3].Z), 102.12137, 0.0005);
    EXPECT_EQ(assumptions,
              (std::vector<std::string>{
                  "M5 angles without a unit taken in the unit chosen",
                  "M5 angles without a unit taken in the unit of the angles before them"}));
}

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
