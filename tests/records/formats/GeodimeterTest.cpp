// The Geodimeter / Trimble label=value reader on small dumps worked by hand:
// points through ReadPoints, the status words through the tally, a dump read
// from any line on as from its start, the angle unit chosen by the operator.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "DumpCase.h"
#include "Instruments.h"
#include "PointList.h"
#include "ReadAs.h"
#include "TextLines.h"

namespace {

constexpr InstrumentKind kGeo = InstrumentKind::Geodimeter;

std::string Lines(std::initializer_list<const char*> items) {
    std::string dump;
    for (const char* item : items) dump += std::string(item) + "\r\n";
    return dump;
}

// Worked by hand. S1 at N 1000, E 2000, H 100, instrument height 1.5; the
// reference object B1 at N 1100, E 2000 (azimuth 0) read as 0, measured
// level at 100.004 with target height 1.5: 0.004 m beyond it.
// P1, code FENCE, target height 1.6: Hz 183.6111 gon (165.25 deg), zenith
// 89.4444 gon (80.5 deg), slope 50:
//   HD = 50 sin 80.5 = 49.31428, dH = 50 cos 80.5 = 8.25238;
//   N = 1000 + HD cos 165.25 = 952.31083, E = 2000 + HD sin 165.25 = 2012.55552;
//   H = 100 + 1.5 + 8.25238 - 1.6 = 108.15241 (108.15238 from 165.1500 and
//   80.3000 DDD.MMSS, 0.03 mm apart).
// P2, target height changed to 2.0: Hz 100 gon (east), level, slope 20:
//   N 1000, E 2020, H 100 + 1.5 - 2.0 = 99.5.
// S2 at P2's place, instrument height 1.4, no reference object (the readings
// are azimuths); P3 keeps target height 2.0: Hz 0, level, slope 10:
//   N 1010, E 2020, H 99.5 + 1.4 - 2.0 = 98.9.
const std::vector<ExpectedPoint> kSurvey = {
    {"S1", 2000, 1000, 100},  {"B1", 2000, 1100, 100},  {"P1", 2012.55552, 952.31083, 108.15241},
    {"P2", 2020, 1000, 99.5}, {"S2", 2020, 1000, 99.5}, {"P3", 2020, 1010, 98.9}};

const char* const kGonSurveyNoUnit[] = {
    "0=JOB KAPPA", "2=S1",        "3=1.500",     "37=1000.000", "38=2000.000", "39=100.000",
    "62=B1",       "37=1100.000", "38=2000.000", "39=100.000",  "21=0.0000",   "7=0.0000",
    "8=100.0000",  "9=100.004",   "6=1.500",     "5=P1",        "4=FENCE",     "6=1.600",
    "7=183.6111",  "8=89.4444",   "9=50.000",    "5=P2",        "6=2.000",     "7=100.0000",
    "8=100.0000",  "9=20.000",    "2=S2",        "3=1.400",     "37=1000.000", "38=2020.000",
    "39=99.500",   "5=P3",        "7=0.0000",    "8=100.0000",  "9=10.000",    ">"};

std::string GonSurvey(bool withUnit) {
    std::string dump = withUnit ? "23=1111\r\n" : "";
    for (const char* item : kGonSurveyNoUnit) dump += std::string(item) + "\r\n";
    return dump;
}

std::vector<DumpCase> Cases() {
    const std::vector<std::string> surveyWords = {
        "6 points (Geodimeter: 3 coordinates, 3 from observations)", "backsight S1 to B1: 0.004 m"};
    std::vector<DumpCase> cases = {
        {"GonNamedByLabel23", GonSurvey(true), kSurvey, surveyWords, {"taken as", "0, 0, 0"}},
        {"NoUnitTakenAsGon",
         GonSurvey(false),
         kSurvey,
         {"6 points", "angles taken as gon: the dump names no unit"}},
        {"DddMmssNamedByLabel23",
         Lines({"23=3111",    "2=S1",     "3=1.500",     "37=1000.000", "38=2000.000",
                "39=100.000", "62=B1",    "37=1100.000", "38=2000.000", "39=100.000",
                "21=0.0000",  "7=0.0000", "8=90.0000",   "9=100.004",   "6=1.500",
                "5=P1",       "4=FENCE",  "6=1.600",     "7=165.1500",  "8=80.3000",
                "9=50.000",   "5=P2",     "6=2.000",     "7=90.0000",   "8=90.0000",
                "9=20.000",   "2=S2",     "3=1.400",     "37=1000.000", "38=2020.000",
                "39=99.500",  "5=P3",     "7=0.0000",    "8=90.0000",   "9=10.000",
                ">"}),
         {{"S1", 2000, 1000, 100},
          {"B1", 2000, 1100, 100},
          {"P1", 2012.55551, 952.31083, 108.15238},
          {"P2", 2020, 1000, 99.5},
          {"S2", 2020, 1000, 99.5},
          {"P3", 2020, 1010, 98.9}},
         surveyWords,
         {"taken as"}},
        // Labels in another order inside each block give the same points.
        {"LabelsInAnotherOrder", Lines({"23=1111",     "2=S1",        "39=100.000", "37=1000.000",
                                        "3=1.500",     "38=2000.000", "62=B1",      "9=100.004",
                                        "6=1.500",     "39=100.000",  "7=0.0000",   "38=2000.000",
                                        "21=0.0000",   "37=1100.000", "8=100.0000", "5=P1",
                                        "9=50.000",    "8=89.4444",   "6=1.600",    "7=183.6111",
                                        "4=FENCE",     "5=P2",        "7=100.0000", "9=20.000",
                                        "8=100.0000",  "6=2.000",     "2=S2",       "38=2020.000",
                                        "37=1000.000", "39=99.500",   "3=1.400",    "5=P3",
                                        "9=10.000",    "8=100.0000",  "7=0.0000",   ""}),
         kSurvey, surveyWords},
        // Feet (23=3211): every length in feet, the point in feet. S1 at N
        // 3280.840, E 6561.680, H 328.084, instrument height 4.921; P1 at
        // 165.1500, 80.3000, slope 164.042, target height 5.249:
        //   HD = 164.042 sin 80.5 = 161.79102, dH = 27.07461;
        //   N = 3280.840 - 156.46055 = 3124.37945, E = 6561.680 + 41.19263
        //   = 6602.87263, H = 328.084 + 4.921 + 27.07461 - 5.249 = 354.83074.
        {"FeetDddMmss",
         Lines({"23=3211", "2=S1", "3=4.921", "37=3280.840", "38=6561.680", "39=328.084", "5=P1",
                "6=5.249", "7=165.1500", "8=80.3000", "9=164.042", ">"}),
         {{"S1", 6561.680, 3280.840, 328.084}, {"P1", 6602.87263, 3124.37945, 354.83074}},
         {"2 points (Geodimeter: 1 coordinate, 1 from observations)"}},
        // Horizontal distance 11 and height difference 10 (from the
        // instrument to the target) for a slope distance: east 30 m,
        // H = 100 + 1.5 + 2.5 - 1.6 = 102.4.
        {"HorizontalDistanceAndHeightDifference",
         Lines({"23=1111", "2=S1", "3=1.500", "37=1000.000", "38=2000.000", "39=100.000", "5=P4",
                "6=1.600", "7=100.0000", "11=30.000", "10=2.500", ">"}),
         {{"S1", 2000, 1000, 100}, {"P4", 2030, 1000, 102.4}},
         {"2 points (Geodimeter: 1 coordinate, 1 from observations)"}},
        // A measured point with the instrument's own coordinates is a
        // coordinate point: the dump does not say where K14 stands.
        {"MeasurementWithCoordinates",
         Lines({"2=K14", "3=1.585", "5=301", "4=FENCE", "6=1.300", "7=112.0545", "8=91.1210",
                "9=48.227", "37=5061.863", "38=2194.675", "39=100.273"}),
         {{"301", 2194.675, 5061.863, 100.273}},
         {"1 point"},
         {"observations"}},
        // An area file: coordinates only, no end character; the last point
        // is given at its 39.
        {"AreaFile",
         Lines({"5=A1", "4=PEG", "37=100.000", "38=200.000", "39=10.000", "5=A2", "37=110.000",
                "38=210.000", "39=11.000"}),
         {{"A1", 200, 100, 10}, {"A2", 210, 110, 11}},
         {"2 points"}},
        // Without an end character the last block ends once it holds the
        // labels the two blocks before it held alike.
        {"LastBlockOfASteadySequence",
         Lines({"23=1111",  "2=S1",       "3=1.500",    "37=1000.000", "38=2000.000", "39=100.000",
                "5=P2",     "6=2.000",    "7=100.0000", "8=100.0000",  "9=20.000",    "5=P2B",
                "6=2.000",  "7=100.0000", "8=100.0000", "9=20.000",    "5=P3",        "8=100.0000",
                "9=10.000", "7=0.0000",   "6=2.000"}),
         {{"S1", 2000, 1000, 100},
          {"P2", 2020, 1000, 99.5},
          {"P2B", 2020, 1000, 99.5},
          {"P3", 2000, 1010, 99.5}},
         {"4 points (Geodimeter: 1 coordinate, 3 from observations)"}},
        // B1 measured 0.104 m beyond its coordinates.
        {"BacksightOff",
         Lines({"23=1111", "2=S1", "3=1.500", "37=1000.000", "38=2000.000", "39=100.000", "5=B1",
                "37=1100.000", "38=2000.000", "39=100.000", "2=S1", "3=1.500", "62=B1", "21=0.0000",
                "7=0.0000", "8=100.0000", "9=100.104", "6=1.500", ">"}),
         {{"S1", 2000, 1000, 100}, {"B1", 2000, 1100, 100}},
         {"backsight S1 to B1: 0.104 m"}},
        // 91 deg 72 min is no DDD.MMSS angle: named.
        {"ImpossibleMinutes",
         Lines({"23=3111", "2=S1", "3=1.500", "37=1000.000", "38=2000.000", "39=100.000", "5=P1",
                "6=1.600", "7=165.1500", "8=91.7200", "9=50.000", ">"}),
         // Computed as read, the zenith 91 deg 72 min = 92.2 deg: HD =
         // 50 sin 92.2 = 49.96315, dH = 50 cos 92.2 = -1.91939.
         {{"S1", 2000, 1000, 100}, {"P1", 2012.72071, 951.68334, 97.98061}},
         {"60 or more"}},
    };
    return cases;
}

class GeodimeterDumps : public ::testing::TestWithParam<DumpCase> {};

TEST_P(GeodimeterDumps, GivePointsAndWords) { ExpectDumpGives(GetParam(), kGeo); }

TEST_P(GeodimeterDumps, SameFromAnyLine) { ExpectSameFromAnyLine(GetParam().Dump, kGeo); }

INSTANTIATE_TEST_SUITE_P(Geodimeter, GeodimeterDumps, ::testing::ValuesIn(Cases()), DumpCaseName);

const std::string kDddMmssNoUnit =
    Lines({"2=S1", "3=1.500", "37=1000.000", "38=2000.000", "39=100.000", "5=P1", "6=1.600",
           "7=165.1500", "8=80.3000", "9=50.000", ">"});

TEST(GeodimeterAngleUnit, TheOperatorsChoiceWhereTheDumpNamesNone) {
    std::vector<std::string> assumptions;
    const auto points =
        ReadWith(kDddMmssNoUnit, kGeo, {AngleUnit::DegreesSexagesimal}, assumptions);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(static_cast<double>(points[1].X), 2012.55551, 0.0005);
    EXPECT_NEAR(static_cast<double>(points[1].Y), 952.31083, 0.0005);
    EXPECT_NEAR(static_cast<double>(points[1].Z), 108.15238, 0.0005);
    ASSERT_FALSE(assumptions.empty());
    EXPECT_EQ(assumptions.front(), "angles taken in the unit chosen: the dump names no unit");
}

TEST(GeodimeterAngleUnit, Label23OverTheChoice) {
    std::vector<std::string> assumptions;
    const auto points =
        ReadWith("23=3111\r\n" + kDddMmssNoUnit, kGeo, {AngleUnit::Gon}, assumptions);
    ASSERT_EQ(points.size(), 2u);
    EXPECT_NEAR(static_cast<double>(points[1].X), 2012.55551, 0.0005);
    EXPECT_NEAR(static_cast<double>(points[1].Z), 108.15238, 0.0005);
    ASSERT_FALSE(assumptions.empty());
    EXPECT_EQ(assumptions.front(),
              "angles in the unit of label 23's first digit (1 gon, 2 degrees, 3 DDD.MMSS, 4 mil)");
}

TEST(GeodimeterAngleUnit, UnknownUnitDigitComputesNothing) {
    const std::string words = PointsStatusText(
        TallyPoints("23=9111\r\n" + kDddMmssNoUnit, kGeo, '.'), kGeo, std::nullopt, '.');
    EXPECT_NE(words.find("1 point (Geodimeter: 1 coordinate, 0 from observations); 1 observation "
                         "not computed (line 12: unit not understood)"),
              std::string::npos)
        << words;
}

TEST(GeodimeterTable, RowByKind) {
    const Instrument* row = FindInstrument(kGeo);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->Caption, "Geodimeter");
    EXPECT_STREQ(row->CliWord, "geodimeter");
    EXPECT_TRUE(row->IsRecord("37=5061.863"));
    EXPECT_TRUE(row->IsRecord("5=301"));
    EXPECT_FALSE(row->IsRecord("P1,1,2,3"));
    EXPECT_FALSE(row->IsRecord("=5"));
    EXPECT_FALSE(row->IsRecord("1234=5"));
}

}  // namespace
