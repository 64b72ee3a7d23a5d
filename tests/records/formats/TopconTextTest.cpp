// Topcon text raw dumps of our own, worked by hand: stations with their XYZ
// records, backsights, shots in both angle units and in feet, each through
// the whole reading as the coordinate file and the status line take it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DumpCase.h"
#include "PointList.h"
#include "ReadAs.h"
#include "TopconText.h"

namespace {

constexpr InstrumentKind kTopcon = InstrumentKind::TopconText;

// Station S1 at E 2000, N 1000, H 100, instrument 1.5 high, oriented on B1
// due north (azimuth 0, read as 0), so the reading is the azimuth.
//   BS B1 at 100.004 m, zenith 90: B1 measured 4 mm north of its XYZ.
//   P1: Hz 165 deg 15 min, zenith 80 deg 30 min, 50 m, target 1.6:
//     HD = 50 sin 80.5 = 49.31428, dH = 50 cos 80.5 = 8.25238;
//     N = 1000 + HD cos 165.25 = 952.31083, E = 2000 + HD sin 165.25 =
//     2012.55551, H = 100 + 1.5 + 8.25238 - 1.6 = 108.15238.
//   P2: the target now 2.0 high, Hz 90, zenith 90, 25 m: E 2025, N 1000,
//     H 100 + 1.5 - 2.0 = 99.5.
// Station S2 on P2 (its XYZ), instrument 1.4 high, oriented on S1 at
// azimuth 270 read as 0; BS S1 sighted by angle only, 0 deg 00 min 12 s off.
//   P3: Hz 90 deg 10 min 30 s: azimuth 360.175 deg; zenith 85, 30 m,
//     target 1.5: HD = 30 sin 85 = 29.88584, dH = 30 cos 85 = 2.61467;
//     N = 1000 + HD cos 0.175 = 1029.88570, E = 2025 + HD sin 0.175 =
//     2025.09128, H = 99.5 + 1.4 + 2.61467 - 1.5 = 102.01467.
const std::string kDegrees =
    "Topcon GTS-7 raw data\r\n"
    "JOB     QV1,survey of the yard\r\n"
    "UNITS   M,D\r\n"
    "STN     S1,1.500,STN\r\n"
    "XYZ     2000.000,1000.000,100.000\r\n"
    "BKB     B1,0.0000,0.0000\r\n"
    "XYZ     2000.000,1100.000,100.000\r\n"
    "BS      B1,1.600\r\n"
    "SD      0.0000,90.0000,100.004\r\n"
    "SS      P1,1.600,KERB\r\n"
    "SD      165.1500,80.3000,50.000\r\n"
    "SS      P2,2.000,TREE\r\n"
    "SD      90.0000,90.0000,25.000\r\n"
    "STN     S2,1.400,\r\n"
    "XYZ     2025.000,1000.000,99.500\r\n"
    "BKB     S1,270.0000,0.0000\r\n"
    "BS      S1,1.500\r\n"
    "HV      0.0012,90.0000\r\n"
    "FS      P3,1.500,\r\n"
    "SD      90.1030,85.0000,30.000\r\n";

const std::vector<ExpectedPoint> kDegreesPoints = {{"S1", 2000, 1000, 100},
                                                   {"P1", 2012.55551, 952.31083, 108.15238},
                                                   {"P2", 2025, 1000, 99.5},
                                                   {"S2", 2025, 1000, 99.5},
                                                   {"P3", 2025.09128, 1029.88570, 102.01467}};

// Station S12 at E 2315.4, N 7120.88, H 88.31, instrument 1.552 high,
// oriented on S11 at 213.4412 gon read as 0. T401: Hz 57.812 gon, so
// azimuth 271.2532 gon; zenith 98.4012 gon, 23.441 m, target 1.5:
//   HD = 23.441 sin 98.4012 gon = 23.43361, dH = 23.441 cos 98.4012 gon =
//   0.58863; N = 7120.88 + HD cos 271.2532 gon = 7120.88 - 10.22558 =
//   7110.65442, E = 2315.4 + HD sin 271.2532 gon = 2315.4 - 21.08486 =
//   2294.31514, H = 88.31 + 1.552 + 0.58863 - 1.5 = 88.95063.
const std::vector<ExpectedPoint> kGonPoints = {{"S12", 2315.4, 7120.88, 88.31},
                                               {"T401", 2294.31514, 7110.65442, 88.95063}};

// Feet: station 100 at E 5000, N 10000, H 500, instrument 5.10 ft high,
// oriented on 101 at 45 deg read as 0. Shot 102 by horizontal distance:
// Hz 45, so azimuth 90; HD 100 ft, height difference 2.50 ft, target 5.50:
// E 5100, N 10000, H 500 + 5.10 + 2.50 - 5.50 = 502.10, in feet as given.
const std::string kFeet =
    "UNITS   F,D\r\n"
    "STN     100,5.10,\r\n"
    "XYZ     5000.00,10000.00,500.00\r\n"
    "BKB     101,45.0000,0.0000\r\n"
    "SS      102,5.50,IP\r\n"
    "HD      45.0000,100.00,2.50\r\n";

// The station and shot P1 of kDegrees without a UNITS record.
const std::string kWithoutUnits =
    "STN     S1,1.500,\r\n"
    "XYZ     2000.000,1000.000,100.000\r\n"
    "BKB     B1,0.0000,0.0000\r\n"
    "SS      P1,1.600,KERB\r\n"
    "SD      165.1500,80.3000,50.000\r\n";

std::vector<DumpCase> Cases() {
    return {
        {"DegreesStationsBacksightsAndShots",
         kDegrees,
         kDegreesPoints,
         {"5 points (Topcon: 2 coordinates, 3 from observations)",
          "2 backsights, the largest backsight S2 to S1: 0\xB0"
          "00'12\"",
          "XYZ taken as easting, northing, elevation"},
         {"off", "DDD.MMSS", "not computed"}},
        // Up to S1's measured backsight: B1 closes to 4 mm.
        {"MeasuredBacksightCloses",
         kDegrees.substr(0, kDegrees.find("SS      P1")),
         {{"S1", 2000, 1000, 100}},
         {"1 point (Topcon); backsight S1 to B1: 0.004 m"},
         {"off"}},
        {"GonColumnForm",
         "UNITS   M,G\r\n"
         "STN     S12,1.552,\r\n"
         "XYZ     2315.400,7120.880,88.310\r\n"
         "BKB     S11,213.44120,0.00000\r\n"
         "SS      T401,1.500,KERB\r\n"
         "SD      57.81200,98.40120,23.4410\r\n",
         kGonPoints,
         {"2 points (Topcon: 1 coordinate, 1 from observations)"},
         {"DDD.MMSS", "minutes"}},
        // Some dumps write a comma right after the tag.
        {"GonCommaAfterTag",
         "UNITS,M,G\r\n"
         "STN,S12,1.552,\r\n"
         "XYZ,2315.400,7120.880,88.310\r\n"
         "BKB,S11,213.44120,0.00000\r\n"
         "SS,T401,1.500,KERB\r\n"
         "SD,57.81200,98.40120,23.4410\r\n",
         kGonPoints,
         {"2 points (Topcon: 1 coordinate, 1 from observations)"}},
        {"FeetByHorizontalDistance",
         kFeet,
         {{"100", 5000, 10000, 500}, {"102", 5100, 10000, 502.10}},
         {"2 points (Topcon: 1 coordinate, 1 from observations)"}},
        // Lengths are never converted: a distance letter not known changes
        // no point.
        {"DistanceLetterNotKnown",
         "UNITS   Y,D" + kFeet.substr(kFeet.find("\r\n")),
         {{"100", 5000, 10000, 500}, {"102", 5100, 10000, 502.10}},
         {"2 points (Topcon: 1 coordinate, 1 from observations)"},
         {"not computed", "DDD.MMSS"}},
        {"WithoutUnitsAnglesAreDegreesMinutesSeconds",
         kWithoutUnits,
         {{"S1", 2000, 1000, 100}, {"P1", 2012.55551, 952.31083, 108.15238}},
         {"angles taken as DDD.MMSS: the dump names no unit"}},
        // Read as gon, P1's 165.15 and 80.30 would put it elsewhere: the
        // minutes of 165.7500 say the unit is wrong.
        {"ImpossibleMinutesAreCounted",
         "UNITS   M,D\r\n"
         "STN     S1,1.500,\r\n"
         "XYZ     2000.000,1000.000,100.000\r\n"
         "SS      P1,1.600,\r\n"
         "SD      165.7500,80.3000,50.000\r\n",
         {{"S1", 2000, 1000, 100}, {"P1", 2011.72131, 952.09897, 108.15238}},
         {"1 angle with 60 or more minutes or seconds: check the angle unit"}},
        // A station on the backsight point of the one before stands on the
        // XYZ given after BKB; it is no point of the file, its coordinates
        // having been no station's. Q1: from B1 (E 2000, N 1100) at azimuth
        // 180, 10 m level: E 2000, N 1090, H 100 + 1.5 - 1.5.
        {"StationOnAKnownPoint",
         "UNITS   M,D\r\n"
         "STN     S1,1.500,\r\n"
         "XYZ     2000.000,1000.000,100.000\r\n"
         "BKB     B1,0.0000,0.0000\r\n"
         "XYZ     2000.000,1100.000,100.000\r\n"
         "STN     B1,1.500,\r\n"
         "BKB     S1,180.0000,0.0000\r\n"
         "SS      Q1,1.500,\r\n"
         "SD      0.0000,90.0000,10.000\r\n",
         {{"S1", 2000, 1000, 100}, {"Q1", 2000, 1090, 100}},
         {"2 points (Topcon: 1 coordinate, 1 from observations)"},
         {"without coordinates"}},
        // A station set up again with its XYZ is a point of the file once.
        {"StationSetUpTwiceIsOnePoint",
         "UNITS   M,D\r\n"
         "STN     S1,1.500,\r\n"
         "XYZ     2000.000,1000.000,100.000\r\n"
         "SS      P2,2.000,\r\n"
         "SD      90.0000,90.0000,25.000\r\n"
         "STN     S1,1.600,\r\n"
         "XYZ     2000.000,1000.000,100.000\r\n"
         "SS      P4,1.600,\r\n"
         "SD      180.0000,90.0000,5.000\r\n",
         {{"S1", 2000, 1000, 100}, {"P2", 2025, 1000, 99.5}, {"P4", 2000, 995, 100}},
         {"3 points (Topcon: 1 coordinate, 2 from observations)"}},
        // No XYZ and no known point: the station stands at 0, 0, 0 and,
        // without a backsight, the readings are azimuths.
        {"StationWithoutCoordinates",
         "UNITS   M,D\r\n"
         "STN     S9,1.500,\r\n"
         "SS      P1,1.500,\r\n"
         "SD      90.0000,90.0000,10.000\r\n",
         {{"P1", 10, 0, 0}},
         {"1 from observations of a station without coordinates (0, 0, 0)"}},
        // Shots that give no point say why; records of no point say nothing.
        {"ShotsNotComputed",
         "UNITS   M,D\r\n"
         "STN     S1,1.500,\r\n"
         "XYZ     2000.000,1000.000,100.000\r\n"
         "NOTE    angles only\r\n"
         "FS      P5,1.500,\r\n"
         "HV      10.0000,90.0000\r\n"
         "OFFSET  0.500,0.000,0.000\r\n"
         "SS      P6,1.500,\r\n"
         "SD      10.0000,90.0000,\r\n"
         "UNITS   M,X\r\n"
         "SS      P7,1.500,\r\n"
         "SD      10.0000,90.0000,5.000\r\n",
         {{"S1", 2000, 1000, 100}},
         {"3 observations not computed (line 6: no distance)"}},
        {"BadInstrumentHeight",
         "UNITS   M,D\r\n"
         "STN     S1,1.5x,\r\n"
         "XYZ     2000.000,1000.000,100.000\r\n"
         "SS      P1,1.500,\r\n"
         "SD      10.0000,90.0000,5.000\r\n",
         {},
         {"1 observation not computed (line 5: a field is not a number)"}},
    };
}

class TopconDumps : public testing::TestWithParam<DumpCase> {};

TEST_P(TopconDumps, GiveTheHandWorkedPointsAndSaySo) { ExpectDumpGives(GetParam(), kTopcon); }

INSTANTIATE_TEST_SUITE_P(Dumps, TopconDumps, testing::ValuesIn(Cases()), DumpCaseName);

// The backsight check names the misclosure, and warns where the XYZ record
// was written northing first: B1 due north of S1 at 100 m, its XYZ
// "1100,2000" read as E 1100, N 2000 puts it at sqrt(900^2 + 899.996^2) =
// 1272.789 m from where it was measured.
TEST(TopconTextTest, ABacksightWrittenNorthingFirstIsNamedOff) {
    const std::string dump =
        "UNITS   M,D\r\n"
        "STN     S1,1.500,\r\n"
        "XYZ     2000.000,1000.000,100.000\r\n"
        "BKB     B1,0.0000,0.0000\r\n"
        "XYZ     1100.000,2000.000,100.000\r\n"
        "BS      B1,1.600\r\n"
        "SD      0.0000,90.0000,100.004\r\n";
    const std::string status =
        PointsStatusText(TallyPoints(dump, kTopcon, '.'), kTopcon, std::nullopt, '.');
    EXPECT_NE(status.find("backsight S1 to B1: 1272.789 m off: check the coordinate order and "
                          "the angle unit"),
              std::string::npos)
        << status;
}

// The record's tag and fields, in the column form and with a comma after the
// tag; lines of other formats and banners are no record.
TEST(TopconTextTest, KnowsItsRecordsByTheirTag) {
    const struct {
        const char* line;
        bool record;
        const char* fields;
    } rows[] = {
        {"STN     S1,1.500,STN", true, "S1,1.500,STN"},
        {"STN,S1,1.500", true, "S1,1.500"},
        {"PTL_OFF 1.0,2.0", true, "1.0,2.0"},
        {"RES_OBS", true, ""},
        {"XYZ     ,1000.000,", true, ",1000.000,"},
        {"Topcon GTS-7 raw data", false, ""},
        {"STNX    S1", false, ""},
        {"stn     S1,1.5", false, ""},
        {"08TP                 1", false, ""},
        {"", false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(IsTopconRecord(row.line), row.record);
        const auto cut = CutTopconRecord(row.line);
        if (cut) {
            EXPECT_EQ(cut->Fields, row.fields);
        }
    }
}

TEST(TopconTextTest, ReadsTheUnitLetters) {
    const struct {
        const char* fields;
        std::optional<bool> feet;
        std::optional<AngleUnit> angle;
    } rows[] = {
        {"M,D", false, AngleUnit::DegreesSexagesimal},
        {"F,G", true, AngleUnit::Gon},
        {" m , g ", false, AngleUnit::Gon},
        {"Y,Z", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fields);
        const TopconUnits units = ReadTopconUnits(row.fields);
        EXPECT_EQ(units.Feet, row.feet);
        EXPECT_EQ(units.Angle, row.angle);
    }
}

}  // namespace
