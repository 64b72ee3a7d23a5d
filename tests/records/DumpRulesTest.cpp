// What real dumps need beyond the made-up ones: the angle unit and the axis
// order the dump says, stations as points, shots before any station, the
// backsight check and the "read as" hint. Each dump goes through the whole
// reading, as the coordinate file and the status line take it.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "DumpCase.h"
#include "PointList.h"
#include "ReadAs.h"
#include "TestFiles.h"

namespace {

// A point as the coordinate file writes it: X, Y, Z in the format's own order.
// A dump of one of the instruments, the kind it is read as.
struct RuleCase {
    const char* Name;
    InstrumentKind Kind;
    std::string Dump;
    std::vector<ExpectedPoint> Points;
    std::vector<std::string> Words;  // each found in the status line
    std::vector<std::string> Absent = {};
};

// The sideshot P1 of every dump below, worked by hand: station S1 at N 1000,
// E 2000, H 100, instrument height 1.5, oriented so the reading is the
// azimuth (backsight B1 due north, read as 0); Hz 165.25 deg, zenith 80.5
// deg, slope distance 50, target height 1.6:
//   HD = 50 sin 80.5 = 49.31428, dH = 50 cos 80.5 = 8.25238;
//   N = 1000 + HD cos 165.25 = 1000 - 47.68918 = 952.31082;
//   E = 2000 + HD sin 165.25 = 2000 + 12.55551 = 2012.55551;
//   H = 100 + 1.5 + 8.25238 - 1.6 = 108.15238.
// Read as DDD.MMSS (80 deg 50 min, 165 deg 25 min) it would land at N
// 952.2288, E 2012.4286, H 107.8653: 0.15 m off in plan, 0.29 m in height.
// The backsight B1 at N 1100, E 2000 measured at 100.004 m closes to 4 mm.
const ExpectedPoint kP1Northing{"P1", 952.31082, 2012.55551, 108.15238};
const ExpectedPoint kP1Easting{"P1", 2012.55551, 952.31082, 108.15238};

std::vector<RuleCase> Cases() {
    return {
        {"SdrDecimalDegrees",
         InstrumentKind::Sokkia,
         Fixture("records-sdr-decimal-degrees.txt"),
         {{"B1", 1100, 2000, 100},
          {"S1", 1000, 2000, 100},
          {"B1", 1100.004, 2000, 99.9},
          kP1Northing},
         {"4 points (Sokkia: 2 coordinates, 2 from observations)", "backsight S1 to B1: 0.004 m"},
         {"check", "assumed", "taken as"}},
        {"SdrWithoutHeaderSaysTheUnitAssumed",
         InstrumentKind::Sokkia,
         "02TPS1              1000.000        2000.000        100.000         1.500           "
         "STN\r\n"
         "07TPS1              B1              0.00000000      0.00000000\r\n"
         "03NM1.600\r\n"
         "09F1S1              P1              50.000          80.50000000     165.25000000    "
         "FENCE\r\n",
         {{"S1", 1000, 2000, 100}, kP1Northing},
         {"angles taken as decimal degrees: the dump has no 00NM header"}},
        {"SdrShotsBeforeAnyStation",
         InstrumentKind::Sokkia,
         "00NMSDR33 V04-04.02 000018-Dec-26 09:00 111111\r\n"
         "03NM1.600\r\n"
         "09F1S1              P1              50.000          80.50000000     165.25000000    "
         "FENCE\r\n",
         {{"P1", -47.68918, 12.55551, 6.65238}},
         {"1 point, 1 from observations of a station without coordinates (0, 0, 0)"}},
        {"NikonEastingFirst",
         InstrumentKind::NikonRaw,
         "CO,Nikon RAW data format V2.00\r\n"
         "CO,Coord Order: ENZ\r\n"
         "CO,Angle Units: DDDMMSS\r\n"
         "CO,VA: Zenith\r\n"
         "UP,S1,,2000.000,1000.000,100.000,STN\r\n"
         "UP,B1,,2000.000,1100.000,100.000,BS\r\n"
         "ST,S1,,B1,,1.500,0.0000,0.0000\r\n"
         "F1,B1,1.600,100.004,0.0000,90.0000,09:00:00\r\n"
         "SS,P1,1.600,50.000,165.1500,80.3000,09:01:00,FENCE\r\n",
         {{"S1", 2000, 1000, 100}, {"B1", 2000, 1100, 100}, kP1Easting},
         {"3 points (Nikon RAW: 2 coordinates, 1 from observations)",
          "backsight S1 to B1: 0.004 m"},
         {"off"}},
        {"NikonMeasuredCoordinatesStation",
         InstrumentKind::NikonRaw,
         "CO,Angle Units: DDDMMSS\r\n"
         "MC,S1,,1000.000,2000.000,100.000,STN\r\n"
         "ST,S1,,,,1.500,0.0000,0.0000\r\n"
         "SS,P1,1.600,50.000,165.1500,80.3000,09:01:00,FENCE\r\n",
         {{"S1", 2000, 1000, 100}, kP1Easting},
         {"2 points (Nikon RAW: 1 coordinate, 1 from observations)"},
         {"0, 0, 0"}},
        {"NikonShotsBeforeAnyStation",
         InstrumentKind::NikonRaw,
         "CO,HA Raw data: Azimuth\r\n"
         "CO,Angle Units: DDDMMSS\r\n"
         "SS,P1,1.600,50.000,165.1500,80.3000,09:01:00,FENCE\r\n",
         {{"P1", 12.55551, -47.68918, 6.65238}},
         {"1 point, 1 from observations of a station without coordinates (0, 0, 0)"},
         {"not computed"}},
        {"GsiStationGivesItsPoint",
         InstrumentKind::Leica,
         "110001+000000B1 81..10+02000000 82..10+01100000 83..10+00100000 \r\n"
         "110002+000000S1 84..10+02000000 85..10+01000000 86..10+00100000 88..10+00001500 \r\n"
         "87..10+00001600 \r\n"
         "110003+000000B1 21.104+00000000 22.104+09000000 31..00+00100004 \r\n"
         "110004+000000P1 21.104+16515000 22.104+08030000 31..00+00050000 \r\n",
         {{"B1", 2000, 1100, 100},
          {"S1", 2000, 1000, 100},
          {"B1", 2000, 1100.004, 99.9},
          kP1Easting},
         {"4 points (Leica: 2 coordinates, 2 from observations)", "backsight S1 to B1: 0.004 m"}},
        // P2 measured on both faces, 20.000 m and 20.061 m due east: the two
        // results are 0.061 m apart.
        {"SdrPointObservedTwiceApart",
         InstrumentKind::Sokkia,
         "00NMSDR33 V04-04.02 000018-Dec-26 09:00 111111\r\n"
         "02TPS1              1000.000        2000.000        100.000         1.500           "
         "STN\r\n"
         "07TPS1              B1              0.00000000      0.00000000\r\n"
         "09F1S1              P2              20.000          90.00000000     90.00000000     X\r\n"
         "09F2S1              P2              20.061          90.00000000     90.00000000     "
         "X\r\n",
         {{"S1", 1000, 2000, 100}, {"P2", 1000, 2020, 101.5}, {"P2", 1000, 2020.061, 101.5}},
         {"point P2 observed twice from S1: 0.061 m apart (line 5)"}},
        // 165 deg 75 min is no DDD.MMSS angle: computed as 166.25 deg all the
        // same (E 2011.72131, N 952.09897), and named.
        {"NikonImpossibleMinutes",
         InstrumentKind::NikonRaw,
         "CO,Angle Units: DDDMMSS\r\n"
         "UP,S1,,1000.000,2000.000,100.000,STN\r\n"
         "ST,S1,,,,1.500,,\r\n"
         "SS,P1,1.600,50.000,165.7500,80.3000,09:01:00,FENCE\r\n",
         {{"S1", 2000, 1000, 100}, {"P1", 2011.72131, 952.09897, 108.15238}},
         {"1 angle with 60 or more minutes or seconds: check the angle unit"}},
    };
}

template <class Case>
std::string NameOf(const testing::TestParamInfo<Case>& info) {
    return info.param.Name;
}

class DumpRules : public testing::TestWithParam<RuleCase> {};

TEST_P(DumpRules, GiveTheHandWorkedPointsAndSaySo) {
    const RuleCase& c = GetParam();
    ExpectDumpGives({c.Name, c.Dump, c.Points, c.Words, c.Absent}, c.Kind);
}

INSTANTIATE_TEST_SUITE_P(Dumps, DumpRules, testing::ValuesIn(Cases()), NameOf<RuleCase>);

// The backsight check: the misclosure in the status line, and a warning
// naming the usual causes when it is off.
struct BacksightCase {
    const char* Name;
    InstrumentKind Kind;
    std::string Dump;
    std::string Words;
};

std::vector<BacksightCase> BacksightCases() {
    // The station and backsight of a Nikon dump of an instrument that writes
    // easting first, without the comment that says so: read northing first,
    // the backsight 319.7 m due north lands 319.7 m due east of where it
    // should, sqrt(2) * 319.7 = 452.12 m off.
    const std::string swapped = Fixture("records-backsight-axes-swapped.txt");
    // An SDR dump whose header says degrees (decimal) but whose angles were
    // written DDD.MMSS: the backsight azimuth 45 deg 30 min read as 45.3 deg
    // turns the backsight 57.3 m away by 0.2 deg, 2 * 57.3 * sin 0.1 deg =
    // 0.200 m.
    const std::string wrongUnit = Fixture("records-backsight-wrong-unit.txt");
    // Sighted by angle only, 12 seconds (0.00333333 deg) off the direction
    // to B1 due north.
    const std::string angleOnly = Fixture("records-backsight-angle-only.txt");
    // A GSI dump in feet (unit digit 1): B1 at N 1100 ft, measured due north
    // from S1 at N 1000 ft; `slope` the slope distance word.
    auto feet = [](const char* slope) {
        return std::string(
                   "110001+000000B1 81..11+02000000 82..11+01100000 83..11+00100000 \r\n"
                   "110002+000000S1 84..11+02000000 85..11+01000000 86..11+00100000 "
                   "88..11+00001500 \r\n"
                   "87..11+00001600 \r\n"
                   "110003+000000B1 21.104+00000000 22.104+09000000 ") +
               slope + " \r\n";
    };
    return {
        {"AxesSwapped", InstrumentKind::NikonRaw, swapped,
         "backsight S1 to B1: 452.124 m off: check the coordinate order and the angle unit"},
        {"WrongAngleUnit", InstrumentKind::Sokkia, wrongUnit,
         "backsight S1 to B1: 0.200 m off: check the coordinate order and the angle unit"},
        {"AngleOnly", InstrumentKind::Sokkia, angleOnly,
         "backsight S1 to B1: 0\xB0"
         "00'12\""},
        // 0.2 ft is 6 cm: within the 0.10 m a backsight may miss by.
        {"FeetWithinTolerance", InstrumentKind::Leica, feet("31..01+00100200"),
         "backsight S1 to B1: 0.200 ft"},
        // 0.4 ft is 12 cm.
        {"FeetOff", InstrumentKind::Leica, feet("31..01+00100400"),
         "backsight S1 to B1: 0.400 ft off: check the coordinate order and the angle unit"},
    };
}

class BacksightCheck : public testing::TestWithParam<BacksightCase> {};

TEST_P(BacksightCheck, NamesTheMisclosure) {
    const BacksightCase& c = GetParam();
    const std::string status =
        PointsStatusText(TallyPoints(c.Dump, c.Kind, '.'), c.Kind, std::nullopt, '.');
    // The words whole: nothing ("off") follows them but the next words.
    const std::size_t at = status.find(c.Words);
    ASSERT_NE(at, std::string::npos) << status;
    const std::size_t end = at + c.Words.size();
    EXPECT_TRUE(end == status.size() || status[end] == ';') << status;
}

// Two shots of P2 from S1 in a GSI dump in feet, due east at `first` and
// `second` feet: named where they are more than 0.05 m (0.164 ft) apart, in
// feet.
TEST(DumpRulesTest, TwiceObservedInFeetIsWeighedAndNamedInFeet) {
    auto dump = [](const char* first, const char* second) {
        return std::string(
                   "110001+000000S1 84..11+02000000 85..11+01000000 86..11+00100000 "
                   "88..11+00001500 \r\n"
                   "87..11+00001500 \r\n"
                   "110002+000000P2 21.104+09000000 22.104+09000000 31..01+") +
               first + " \r\n110003+000000P2 21.104+09000000 22.104+09000000 31..01+" + second +
               " \r\n";
    };
    auto status = [](const std::string& text) {
        return PointsStatusText(TallyPoints(text, InstrumentKind::Leica, '.'),
                                InstrumentKind::Leica, std::nullopt, '.');
    };
    const std::string apart = status(dump("00020000", "00020200"));
    EXPECT_NE(apart.find("point P2 observed twice from S1: 0.200 ft apart (line 4)"),
              std::string::npos)
        << apart;
    // 0.1 ft is 3 cm: the same point.
    const std::string near = status(dump("00020000", "00020100"));
    EXPECT_EQ(near.find("observed twice"), std::string::npos) << near;
}

INSTANTIATE_TEST_SUITE_P(Dumps, BacksightCheck, testing::ValuesIn(BacksightCases()),
                         NameOf<BacksightCase>);

// The hint never sends a user to a format whose points would be named by
// another format's record tags, and never when the chosen format knows the
// lines as its own records.
struct HintCase {
    const char* Name;
    InstrumentKind Chosen;
    std::string Dump;
    std::optional<InstrumentKind> Hint;
};

std::vector<HintCase> HintCases() {
    std::string nikonWithoutStation = "CO,HA Raw data: Azimuth\r\nCO,Angle Units: DDDMMSS\r\n";
    for (int i = 1; i <= 8; ++i)
        nikonWithoutStation += "SS," + std::to_string(i) + ",1.600,50.000,165.1500,80.3000,,X\r\n";
    std::string foif;
    for (int i = 1; i <= 8; ++i)
        foif += "F," + std::to_string(i) + ",1000." + std::to_string(i) + ",2000.5,100.2\r\n";
    const std::string gsi =
        "110001+00000001 81..10+02000000 82..10+01100000 83..10+00100000 \r\n"
        "110002+00000002 81..10+02000100 82..10+01100000 83..10+00100000 \r\n";
    const std::string pentax =
        "P1,1000.0,2000.0,100.0,FENCE\r\nP2,1001.0,2001.0,100.1,FENCE\r\n"
        "P3,1002.0,2002.0,100.2,\r\nP4,1003.0,2003.0,100.3,TREE\r\n";
    const std::string topcon =
        "UNITS,M,D\r\nSTN,S1,1.500\r\nXYZ,1000.000,2000.000,100.000\r\n"
        "BKB,B1,0.0000,0.0000\r\nSD,P1,1.600\r\nSCALE,1.0000\r\n";
    const std::string gts =
        "_'S1_(PEG_)1.500_+P1_ ?+00050000m0803000+1651500d+00049314t**+00+00100_*KERB_,1.600_\r\n"
        "_+P2_ ?+00025000m0900000+0900000d+00025000t**+00+00100_*TREE_,2.000_\r\n";
    return {
        {"ObservationsOfTheChosenFormat", InstrumentKind::NikonRaw, nikonWithoutStation,
         std::nullopt},
        {"NikonShotsNotNamedByTheirTag", InstrumentKind::Sokkia, nikonWithoutStation,
         InstrumentKind::NikonRaw},
        {"FieldFileOfOneLetterRecords", InstrumentKind::Sokkia, foif, std::nullopt},
        {"GsiUnderSdr", InstrumentKind::Sokkia, gsi, InstrumentKind::Leica},
        {"CsvUnderGsi", InstrumentKind::Leica, pentax, InstrumentKind::PentaxCsv},
        {"TopconTextUnderSdr", InstrumentKind::Sokkia, topcon, InstrumentKind::TopconText},
        {"TopconGtsUnderTopconText", InstrumentKind::TopconText, gts, InstrumentKind::TopconGts},
    };
}

class ReadAsRule : public testing::TestWithParam<HintCase> {};

TEST_P(ReadAsRule, OffersOnlyAFormatThatReadsTheDump) {
    const HintCase& c = GetParam();
    const std::optional<ReadAsHint> hint = FindReadAs(c.Dump, c.Chosen, '.');
    ASSERT_EQ(hint.has_value(), c.Hint.has_value()) << (hint ? static_cast<int>(hint->Kind) : -1);
    if (hint) {
        EXPECT_EQ(hint->Kind, *c.Hint);
    }
}

INSTANTIATE_TEST_SUITE_P(Dumps, ReadAsRule, testing::ValuesIn(HintCases()), NameOf<HintCase>);

// A slope distance of 16 digits gives a point no file can write to the
// millimetre: it is not computed, and the status line says why.
TEST(DumpRulesTest, AComputedValueBeyondWhatTheFileHoldsIsNotComputed) {
    const std::string dump =
        "00NMSDR33 V04-04.02 000018-Dec-26 09:00 111111\r\n"
        "02TPS1              1000.000        2000.000        100.000         1.500           "
        "STN\r\n"
        "09F1S1              P1              570000000000000090.00000000     45.00000000     X\r\n";
    EXPECT_TRUE(ReadPoints(dump, InstrumentKind::Sokkia, '.').size() == 1);  // the station
    const std::string status = PointsStatusText(TallyPoints(dump, InstrumentKind::Sokkia, '.'),
                                                InstrumentKind::Sokkia, std::nullopt, '.');
    EXPECT_NE(status.find("1 observation not computed (line 3: a value out of range)"),
              std::string::npos)
        << status;
}

}  // namespace
