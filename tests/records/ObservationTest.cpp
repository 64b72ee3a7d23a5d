#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Observation.h"

namespace {

// Hand-worked points, to 0.1 mm. The station stands at N 1000, E 2000,
// H 100 unless a case says otherwise; sin 45 deg = cos 45 deg = 0.7071068.
struct ComputeCase {
    const char* label;
    AngleUnit unit;
    double hz, zenith, distance;
    std::optional<double> heightDifference;
    double instrumentHeight, targetHeight;
    std::optional<Orientation> orient;  // in `unit`
    double stationN, stationE, stationH;
    double n, e, h;
};

std::ostream& operator<<(std::ostream& os, const ComputeCase& c) { return os << c.label; }

const std::vector<ComputeCase> kComputeCases = {
    // Hz 50 gon = 45 deg, zenith 100 gon = level: HD = SD = 100,
    // dE = dN = 100 x 0.7071068 = 70.71068; H = 100 + 1.5 + 0 - 1.8 = 99.7.
    {"FirstQuadrantGon",
     AngleUnit::Gon,
     50,
     100,
     100,
     {},
     1.5,
     1.8,
     {},
     1000,
     2000,
     100,
     1070.71068,
     2070.71068,
     99.7},
    // Hz 150 gon = 135 deg: sin +0.7071068, cos -0.7071068.
    {"SecondQuadrantGon",
     AngleUnit::Gon,
     150,
     100,
     100,
     {},
     1.5,
     1.8,
     {},
     1000,
     2000,
     100,
     929.28932,
     2070.71068,
     99.7},
    // Hz 250 gon = 225 deg: both -0.7071068.
    {"ThirdQuadrantGon",
     AngleUnit::Gon,
     250,
     100,
     100,
     {},
     1.5,
     1.8,
     {},
     1000,
     2000,
     100,
     929.28932,
     1929.28932,
     99.7},
    // Hz 350 gon = 315 deg: sin -0.7071068, cos +0.7071068.
    {"FourthQuadrantGon",
     AngleUnit::Gon,
     350,
     100,
     100,
     {},
     1.5,
     1.8,
     {},
     1000,
     2000,
     100,
     1070.71068,
     1929.28932,
     99.7},
    // Hz 0 gon: due north, dN = 100, dE = 0.
    {"ZeroGon", AngleUnit::Gon, 0, 100, 100, {}, 0, 0, {}, 1000, 2000, 100, 1100, 2000, 100},
    // Hz 400 gon is the full circle: the same point as 0 gon.
    {"FullCircleGon",
     AngleUnit::Gon,
     400,
     100,
     100,
     {},
     0,
     0,
     {},
     1000,
     2000,
     100,
     1100,
     2000,
     100},
    // Degrees: Hz 30, zenith 60 (above the horizon), SD 200:
    // HD = 200 x sin 60 = 173.20508, dH = 200 x cos 60 = +100;
    // dE = 173.20508 x sin 30 = 86.60254, dN = 173.20508 x cos 30 = 150.0;
    // H = 100 + 1.6 + 100 - 2.0 = 199.6.
    {"DegreesAboveHorizon",
     AngleUnit::DegreesDecimal,
     30,
     60,
     200,
     {},
     1.6,
     2.0,
     {},
     1000,
     2000,
     100,
     1150,
     2086.60254,
     199.6},
    // Degrees: zenith 120 (below the horizon): dH = 200 x cos 120 = -100;
    // H = 100 + 1.6 - 100 - 2.0 = -0.4.
    {"DegreesBelowHorizon",
     AngleUnit::DegreesDecimal,
     30,
     120,
     200,
     {},
     1.6,
     2.0,
     {},
     1000,
     2000,
     100,
     1150,
     2086.60254,
     -0.4},
    // DDD.MMSS: Hz 60.3000 = 60.5 deg, zenith 95.3000 = 95.5 deg, SD 50:
    // sin 95.5 = 0.9953962, cos 95.5 = -0.0958458: HD = 49.76981, dH = -4.79229;
    // sin 60.5 = 0.8703557, cos 60.5 = 0.4924236: dE = 43.31744, dN = 24.50783;
    // H = 100 + 1.45 - 4.79229 - 1.3 = 95.35771.
    {"Sexagesimal",
     AngleUnit::DegreesSexagesimal,
     60.3,
     95.3,
     50,
     {},
     1.45,
     1.3,
     {},
     1000,
     2000,
     100,
     1024.50783,
     2043.31744,
     95.35771},
    // DDD.MMSS with seconds: Hz 45.0000, zenith 89.5930 =
    // 89 deg 59 min 30 s = 89.9916667 deg: cos = 0.0001454, sin = 1.0000000 (to 8
    // digits); SD 1000: HD = 999.99999, dH = 0.14544;
    // dE = dN = 999.99999 x 0.7071068 = 707.10677.
    {"SexagesimalSeconds",
     AngleUnit::DegreesSexagesimal,
     45,
     89.593,
     1000,
     {},
     0,
     0,
     {},
     0,
     0,
     0,
     707.10677,
     707.10677,
     0.14544},
    // Mil: Hz 800 mil = 45 deg, zenith 1500 mil = 84.375 deg, SD 80:
    // sin 84.375 = 0.9951847, cos 84.375 = 0.0980171: HD = 79.61478, dH = 7.84137;
    // dE = dN = 79.61478 x 0.7071068 = 56.29615; H = 100 + 1.5 + 7.84137 - 1.5.
    {"Mil",
     AngleUnit::Mil,
     800,
     1500,
     80,
     {},
     1.5,
     1.5,
     {},
     1000,
     2000,
     100,
     1056.29615,
     2056.29615,
     107.84137},
    // Mil: Hz 1600 mil = 90 deg (due east), zenith 1600 mil = level.
    {"MilEast", AngleUnit::Mil, 1600, 1600, 25, {}, 0, 0, {}, 1000, 2000, 100, 1000, 2025, 100},
    // Backsight azimuth 100 gon read as 20 gon: a reading of 70 gon is the
    // azimuth 100 + (70 - 20) = 150 gon = 135 deg. Zenith 90 gon = 81 deg, SD 120:
    // sin 81 = 0.9876883, cos 81 = 0.1564345: HD = 118.52260, dH = 18.77214;
    // dE = +83.80813, dN = -83.80813; H = 100 + 1.55 + 18.77214 - 2.1 = 118.22214.
    {"BacksightOrientation",
     AngleUnit::Gon,
     70,
     90,
     120,
     {},
     1.55,
     2.1,
     Orientation{100, 20},
     1000,
     2000,
     100,
     916.19187,
     2083.80813,
     118.22214},
    // An orientation past the full circle: azimuth 390 + (30 - 0) = 420 = 20 gon
    // = 18 deg: sin 18 = 0.3090170, cos 18 = 0.9510565; level, SD 10:
    // dE = 3.09017, dN = 9.51057.
    {"OrientationPastFullCircle",
     AngleUnit::Gon,
     30,
     100,
     10,
     {},
     0,
     0,
     Orientation{390, 0},
     0,
     0,
     0,
     9.51057,
     3.09017,
     0},
    // A station's height and both heights: 250.25 + 1.75 + 0 - 2.5 = 249.5.
    {"StationAndHeights",
     AngleUnit::Gon,
     0,
     100,
     10,
     {},
     1.75,
     2.5,
     {},
     -500,
     -600,
     250.25,
     -490,
     -600,
     249.5},
    // Horizontal distance 30 with height difference -2.25 (the zenith angle
    // is not used): Hz 100 gon = east; H = 100 + 1.5 - 2.25 - 1.25 = 98.
    {"HorizontalDistance",
     AngleUnit::Gon,
     100,
     37,
     30,
     -2.25,
     1.5,
     1.25,
     {},
     1000,
     2000,
     100,
     1000,
     2030,
     98},
};

class ComputeTable : public testing::TestWithParam<ComputeCase> {};

TEST_P(ComputeTable, AgreesWithTheHandWorkedPoint) {
    const ComputeCase& c = GetParam();
    StationSetup station{c.stationN, c.stationE, c.stationH, c.instrumentHeight, std::nullopt};
    if (c.orient) {
        station.Orient = Orientation{AngleToRadians(c.orient->BacksightAzimuth, c.unit),
                                     AngleToRadians(c.orient->BacksightReading, c.unit)};
    }
    Shot shot;
    shot.HorizontalReading = AngleToRadians(c.hz, c.unit);
    shot.Zenith = AngleToRadians(c.zenith, c.unit);
    shot.Distance = c.distance;
    shot.HeightDifference = c.heightDifference;
    shot.TargetHeight = c.targetHeight;
    const ObservedPoint p = ComputeObservedPoint(station, shot);
    ASSERT_EQ(p.Fault, ObservationFault::None);
    EXPECT_NEAR(p.At.Northing, c.n, 1e-4);
    EXPECT_NEAR(p.At.Easting, c.e, 1e-4);
    EXPECT_NEAR(p.At.Height, c.h, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Observation, ComputeTable, testing::ValuesIn(kComputeCases),
                         [](const testing::TestParamInfo<ComputeCase>& info) {
                             return std::string(info.param.label);
                         });

struct FaultCase {
    const char* label;
    double distance;
    double zenith;
    ObservationFault fault;
};

std::ostream& operator<<(std::ostream& os, const FaultCase& c) { return os << c.label; }

class FaultTable : public testing::TestWithParam<FaultCase> {};

TEST_P(FaultTable, GivesNoPoint) {
    const FaultCase& c = GetParam();
    Shot shot;
    shot.Distance = c.distance;
    shot.Zenith = c.zenith;
    EXPECT_EQ(ComputeObservedPoint(StationSetup{}, shot).Fault, c.fault);
}

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(
    Observation, FaultTable,
    testing::Values(FaultCase{"ZeroDistance", 0, 1, ObservationFault::NoDistance},
                    FaultCase{"NegativeDistance", -5, 1, ObservationFault::NoDistance},
                    FaultCase{"NanDistance", kNan, 1, ObservationFault::OutOfRange},
                    FaultCase{"InfiniteDistance", kInf, 1, ObservationFault::OutOfRange},
                    FaultCase{"NanZenith", 5, kNan, ObservationFault::OutOfRange},
                    // A coordinate of 1e12 or more no longer holds millimetres.
                    FaultCase{"HugeDistance", 1e308, 1.0, ObservationFault::OutOfRange},
                    FaultCase{"SixteenDigitDistance", 5.7e15, 1.0, ObservationFault::OutOfRange},
                    FaultCase{"FarButWritable", 5e11, 1.0, ObservationFault::None}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.label); });

struct UnitCase {
    const char* label;
    double value;
    AngleUnit unit;
    double degrees;
};

std::ostream& operator<<(std::ostream& os, const UnitCase& c) { return os << c.label; }

class AngleUnits : public testing::TestWithParam<UnitCase> {};

TEST_P(AngleUnits, GiveTheAngleInDegrees) {
    const UnitCase& c = GetParam();
    EXPECT_NEAR(AngleToRadians(c.value, c.unit) * 180 / 3.14159265358979323846, c.degrees, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Observation, AngleUnits,
    testing::Values(UnitCase{"GonRight", 100, AngleUnit::Gon, 90},
                    UnitCase{"GonFull", 400, AngleUnit::Gon, 360},
                    UnitCase{"DegreesDecimal", 123.456, AngleUnit::DegreesDecimal, 123.456},
                    UnitCase{"MilHalf", 3200, AngleUnit::Mil, 180},
                    UnitCase{"MilFull", 6400, AngleUnit::Mil, 360},
                    // 87.1234: 87 + 12/60 + 34/3600 = 87.2094444
                    UnitCase{"Sexagesimal", 87.1234, AngleUnit::DegreesSexagesimal, 87.2094444444},
                    // tenths of a second: 87 + 12/60 + 34.5/3600 = 87.2095833
                    UnitCase{"SexagesimalTenths", 87.12345, AngleUnit::DegreesSexagesimal,
                             87.2095833333},
                    // 87.12 is held just below 87.12: still 12 whole minutes
                    UnitCase{"SexagesimalWholeMinute", 87.12, AngleUnit::DegreesSexagesimal, 87.2},
                    UnitCase{"SexagesimalNegative", -0.3, AngleUnit::DegreesSexagesimal, -0.5},
                    UnitCase{"SexagesimalJustUnderDegree", 0.5959, AngleUnit::DegreesSexagesimal,
                             0.9997222222}),
    [](const testing::TestParamInfo<UnitCase>& info) { return std::string(info.param.label); });

}  // namespace
