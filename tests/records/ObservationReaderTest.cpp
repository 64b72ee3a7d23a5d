#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CaseName.h"
#include "LeicaGsi.h"
#include "NikonRaw.h"
#include "SokkiaSdr.h"
#include "TestFiles.h"

namespace {

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// What a line gave, in one text: "P1 1000.0000 2100.0000 99.7000 FENCE" for a
// point (X, Y, Z to 0.1 mm), "station S1 ...", "failed P1: no distance".
std::string Describe(const ObservationLine& l) {
    // A value within a hair of zero (cos 90 deg is 6e-17) is shown as 0.
    auto shown = [](double v) { return std::fabs(v) < 5e-5 ? 0.0 : v; };
    char xyz[128];
    std::snprintf(xyz, sizeof xyz, "%.4f %.4f %.4f", shown(l.X), shown(l.Y), shown(l.Z));
    const std::string origin = l.StationWithoutCoordinates ? " (0,0,0)" : "";
    switch (l.kind) {
        case ObservationLine::Kind::None:
            return "";
        case ObservationLine::Kind::Station:
            return "station " + std::string(l.Name) + " " + xyz + origin;
        case ObservationLine::Kind::Point:
            return std::string(l.Name) + " " + xyz + " " + std::string(l.Code) + origin;
        case ObservationLine::Kind::Failed:
            return "failed " + std::string(l.Name) + ": " + ObservationFaultText(l.Fault);
    }
    return "?";
}

template <class Reader>
std::vector<std::string> ReadAll(Reader reader, const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        const std::string d = Describe(reader.Read(line));
        if (!d.empty()) out.push_back(d);
    }
    return out;
}

// The dumps of tests/data, worked by hand. SDR (gon, northing first, X the
// northing): S1 at N 1000, E 2000, H 100, hi 1.5, backsight azimuth 100 read
// as 0, so azimuth = 100 gon + reading.
//   P1: Hz 0 -> 100 gon (east), level, SD 100: N 1000, E 2100, H 100 + 1.5 - 1.8.
//   P2: Hz 100 -> 200 gon (south), SD 50: N 950, E 2000, H 99.7.
//   P3: Hz 300 -> 400 gon (north), V 50 gon = 45 deg, SD 200: HD = dH =
//       141.42136; N 1141.42136, H 100 + 1.5 + 141.42136 - 1.8 = 241.12136.
//   P4: target 1.3; Hz 50 -> 150 gon = 135 deg, V 150 gon = 135 deg, SD 100:
//       HD 70.71068, dH -70.71068; E 2000 + 50, N 1000 - 50,
//       H 100 + 1.5 - 70.71068 - 1.3 = 29.48932. On face 2 (Hz 250, V 250):
//       HD = 100 sin 225 deg = -70.71068 along azimuth 350 gon: the same point.
//   P5: Hz 350 -> 450 = 50 gon = 45 deg, level, SD 25: 17.67767 each way,
//       H 100 + 1.5 - 1.3 = 100.2.
//   S2 at N 950, E 2000, H 100, hi 1.6, azimuth 0 read as 0: P6 Hz 100 gon,
//       SD 10: E 2010, H 100 + 1.6 - 1.3 = 100.3.
const std::vector<std::string> kSdrExpected = {
    "station S1 1000.0000 2000.0000 100.0000", "P1 1000.0000 2100.0000 99.7000 FENCE",
    "P2 950.0000 2000.0000 99.7000 FENCE",     "P3 1141.4214 2000.0000 241.1214 TREE",
    "P4 950.0000 2050.0000 29.4893 WALL",      "P4 950.0000 2050.0000 29.4893 WALL",
    "P5 1017.6777 2017.6777 100.2000 ",        "station S2 950.0000 2000.0000 100.0000",
    "P6 950.0000 2010.0000 100.3000 KERB",
};

// The same points from the Nikon dump (DDD.MMSS, X the easting): S1 from its
// UP record, backsight azimuth 90 deg read as 0; S2 from its CC record.
const std::vector<std::string> kNikonExpected = {
    "station S1 2000.0000 1000.0000 100.0000", "P1 2100.0000 1000.0000 99.7000 FENCE",
    "P2 2000.0000 950.0000 99.7000 FENCE",     "P3 2000.0000 1141.4214 241.1214 TREE",
    "P4 2050.0000 950.0000 29.4893 WALL",      "P4 2050.0000 950.0000 29.4893 WALL",
    "P5 2017.6777 1017.6777 100.2000 ",        "station S2 2000.0000 950.0000 100.0000",
    "P6 2010.0000 950.0000 100.3000 KERB",
};

// The same points from the GSI dump (gon, no orientation: the readings are
// azimuths, 100 gon more than the SDR dump's), with P4 coded by a code block
// (which codes every later line without word 71, as for coordinate lines)
// and by word 71, P5 in degrees DDDMMSSs and a distance in tenths of a mm;
// S2 and P6 in GSI16, and P7 by horizontal distance 20 and height
// difference -1: N 970, H 100 + 1.6 - 1.0 - 1.3 = 99.3. The coordinate line
// of point 9 is no observation.
const std::vector<std::string> kGsiExpected = {
    "station 1000 2000.0000 1000.0000 100.0000",
    "1 2100.0000 1000.0000 99.7000 ",
    "2 2000.0000 950.0000 99.7000 ",
    "3 2000.0000 1141.4214 241.1214 ",
    "4 2050.0000 950.0000 29.4893 7",
    "4 2050.0000 950.0000 29.4893 WALL",
    "5 2017.6777 1017.6777 100.2000 7",
    "station S2 2000.0000 950.0000 100.0000",
    "P6 2010.0000 950.0000 100.3000 KERB",
    "P7 2000.0000 970.0000 99.3000 7",
};

TEST(ObservationReaderTest, GsiDumpGivesTheHandWorkedPoints) {
    const auto lines = LinesOf(Fixture("records-gsi-observations.txt"));
    EXPECT_EQ(ReadAll(GsiObservationReader(), lines), kGsiExpected);
}

TEST(ObservationReaderTest, SdrDumpGivesTheHandWorkedPoints) {
    const auto lines = LinesOf(Fixture("records-sdr-observations.txt"));
    EXPECT_EQ(ReadAll(SdrObservationReader('.'), lines), kSdrExpected);
}

TEST(ObservationReaderTest, NikonDumpGivesTheHandWorkedPoints) {
    const auto lines = LinesOf(Fixture("records-nikon-observations.txt"));
    EXPECT_EQ(ReadAll(NikonObservationReader('.'), lines), kNikonExpected);
}

// A reader that only advanced to a line, then copied, reads the rest as the
// reader that read everything: the dump may be cut into blocks anywhere.
template <class Reader>
void ExpectEveryCutReadsTheSame(const std::vector<std::string>& lines) {
    Reader whole('.');
    std::vector<std::string> expected;
    for (const auto& line : lines) expected.push_back(Describe(whole.Read(line)));
    for (std::size_t cut = 0; cut <= lines.size(); ++cut) {
        Reader advancing('.');
        for (std::size_t i = 0; i < cut; ++i) advancing.Advance(lines[i]);
        Reader copy = advancing;
        for (std::size_t i = cut; i < lines.size(); ++i) {
            // The original goes on too, as the reading thread does.
            advancing.Advance(lines[i]);
            EXPECT_EQ(Describe(copy.Read(lines[i])), expected[i]) << "cut at " << cut;
        }
    }
}

TEST(ObservationReaderTest, SdrReadsTheSameFromAnyCut) {
    ExpectEveryCutReadsTheSame<SdrObservationReader>(
        LinesOf(Fixture("records-sdr-observations.txt")));
}

TEST(ObservationReaderTest, GsiReadsTheSameFromAnyCut) {
    ExpectEveryCutReadsTheSame<GsiObservationReader>(
        LinesOf(Fixture("records-gsi-observations.txt")));
}

TEST(ObservationReaderTest, NikonReadsTheSameFromAnyCut) {
    ExpectEveryCutReadsTheSame<NikonObservationReader>(
        LinesOf(Fixture("records-nikon-observations.txt")));
}

// Lines the fuzzer found read one way by Advance and another by Read: a
// record type with a control character before it, a type without a comma.
TEST(ObservationReaderTest, NikonReadsOddLinesTheSameFromAnyCut) {
    ExpectEveryCutReadsTheSame<NikonObservationReader>(
        {"CO,Angle Units: Mils", "\x01CO,Angle Units: Gons", "MP,S1,,10,20,30,", "ST",
         "SS,P1,1.5,10,100,100,,", "ST,S1,,,,1.5,,", "SS,P2,1.5,10,100,100,,", "UP",
         "SS,P3,1.5,10,100,100,,"});
}

std::string Sdr(const std::string& type, std::initializer_list<std::string> fields) {
    std::string line = type;
    for (const std::string& f : fields) line += f + std::string(16 - f.size(), ' ');
    return line;
}

enum class Format { Sdr, Nikon, Gsi };

struct DumpCase {
    const char* label;
    Format format;
    std::vector<std::string> lines;
    std::vector<std::string> expected;
};

void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.label; }

const std::string kGonHeader = "00NMSDR33 V04-01.00 000015-Dec-26 09:15 221111";
const std::string kStation = Sdr("02TP", {"S1", "1000", "2000", "100", "1.5"});

std::vector<DumpCase> BadCases() {
    return {
        {"SdrBeforeAnyStation",
         Format::Sdr,
         {kGonHeader, Sdr("09F1", {"S1", "P1", "10", "100", "0"})},
         // From 0, 0, 0 with the reading as the azimuth, as the instruments take it.
         {"P1 10.0000 0.0000 0.0000  (0,0,0)"}},
        {"SdrZeroDistance",
         Format::Sdr,
         {kGonHeader, kStation, Sdr("09F1", {"S1", "P1", "0.000", "100", "0"})},
         {"station S1 1000.0000 2000.0000 100.0000", "failed P1: no distance"}},
        {"SdrMissingDistance",
         Format::Sdr,
         {kGonHeader, kStation, Sdr("09F1", {"S1", "P1", "", "100", "0"})},
         {"station S1 1000.0000 2000.0000 100.0000", "failed P1: no distance"}},
        {"SdrMissingAngle",
         Format::Sdr,
         {kGonHeader, kStation, Sdr("09F1", {"S1", "P1", "10", "", "0"})},
         {"station S1 1000.0000 2000.0000 100.0000", "failed P1: no zenith angle"}},
        {"SdrMissingReading",
         Format::Sdr,
         {kGonHeader, kStation, Sdr("09F1", {"S1", "P1", "10", "100"})},
         {"station S1 1000.0000 2000.0000 100.0000", "failed P1: no horizontal reading"}},
        {"SdrBadNumber",
         Format::Sdr,
         {kGonHeader, kStation, Sdr("09F1", {"S1", "P1", "10m", "100", "0"})},
         {"station S1 1000.0000 2000.0000 100.0000", "failed P1: a field is not a number"}},
        {"SdrUnknownAngleUnit",
         Format::Sdr,
         {"00NMSDR33 V04-01.00 000015-Dec-26 09:15 311111", kStation,
          Sdr("09F1", {"S1", "P1", "10", "100", "0"})},
         {"station S1 1000.0000 2000.0000 100.0000", "failed P1: unit not understood"}},
        // Blank station coordinates: 0, 0, 0 and the readings as azimuths.
        {"SdrStationWithoutCoordinates",
         Format::Sdr,
         {kGonHeader, Sdr("02TP", {"S9", "", "", "", "1.5"}),
          Sdr("09F1", {"S9", "P1", "10", "100", "100"})},
         {"station S9 0.0000 0.0000 0.0000 (0,0,0)", "P1 0.0000 10.0000 1.5000  (0,0,0)"}},
        // Easting first: the station's first coordinate is its easting, and so
        // is the point's X. Hz 0 gon (north), SD 10.
        {"SdrEastingFirst",
         Format::Sdr,
         {"00NMSDR33 V04-01.00 000015-Dec-26 09:15 221121", kStation,
          Sdr("09F1", {"S1", "P1", "10", "100", "0"})},
         {"station S1 1000.0000 2000.0000 100.0000", "P1 1000.0000 2010.0000 101.5000 "}},
        // No header: degrees, DDD.MMSS. Hz 90.0000 is east.
        {"SdrNoHeaderDegrees",
         Format::Sdr,
         {kStation, Sdr("09F1", {"S1", "P1", "10", "90.0000", "90.0000"})},
         {"station S1 1000.0000 2000.0000 100.0000", "P1 1000.0000 2010.0000 101.5000 "}},
        {"NikonBeforeAnyStation",
         Format::Nikon,
         {"SS,P1,1.2,10,0,90,,"},
         {"P1 0.0000 10.0000 -1.2000  (0,0,0)"}},
        {"NikonZeroDistance",
         Format::Nikon,
         {"ST,S1,,,,1.5,,", "SS,P1,1.2,0,0,90,,"},
         {"station S1 0.0000 0.0000 0.0000 (0,0,0)", "failed P1: no distance"}},
        {"NikonMissingAngle",
         Format::Nikon,
         {"ST,S1,,,,1.5,,", "SS,P1,1.2,10,0,,,"},
         {"station S1 0.0000 0.0000 0.0000 (0,0,0)", "failed P1: no zenith angle"}},
        {"NikonUnknownAngleUnit",
         Format::Nikon,
         {"CO,Angle Units: Radians", "ST,S1,,,,1.5,,", "SS,P1,1.2,10,0,90,,"},
         {"station S1 0.0000 0.0000 0.0000 (0,0,0)", "failed P1: unit not understood"}},
        // A station without a coordinate record: 0, 0, 0; Hz 90 deg is east.
        {"NikonStationWithoutCoordinates",
         Format::Nikon,
         {"ST,S1,,,,1.5,,", "SS,P1,1.2,10,90.0000,90.0000,,"},
         {"station S1 0.0000 0.0000 0.0000 (0,0,0)", "P1 10.0000 0.0000 0.3000  (0,0,0)"}},
        // The instrument record's column 51: "2", vertical angles from the
        // horizon: 10 gon up is a zenith angle of 90 gon; HD 100 sin 90g =
        // 98.7688, up 100 cos 90g = 15.6434, height 100 + 1.5 + 15.6434.
        // "1" turns back to zenith angles; "7" is not understood.
        {"SdrVerticalAnglesFromTheHorizon",
         Format::Sdr,
         {kGonHeader, "01KI1" + std::string(44, ' ') + "12", kStation,
          Sdr("09F1", {"S1", "P1", "100", "10.0000", "0"}), "01KI1" + std::string(44, ' ') + "11",
          Sdr("09F1", {"S1", "P2", "10", "100", "0"}), "01KI1" + std::string(44, ' ') + "17",
          Sdr("09F1", {"S1", "P3", "10", "100", "0"})},
         {"station S1 1000.0000 2000.0000 100.0000", "P1 1098.7688 2000.0000 117.1434 ",
          "P2 1010.0000 2000.0000 101.5000 ", "failed P3: unit not understood"}},
        // A point given as coordinates since the station is not computed again
        // from its observation; one given before the station is.
        {"SdrCoordinatesGivenSinceTheStation",
         Format::Sdr,
         {kGonHeader, Sdr("08TP", {"P1", "5", "5", "5"}), kStation,
          Sdr("08TP", {"P2", "1", "2", "3"}), Sdr("09F1", {"S1", "P2", "10", "100", "0"}),
          Sdr("09F1", {"S1", "P1", "10", "100", "0"})},
         {"station S1 1000.0000 2000.0000 100.0000", "P1 1010.0000 2000.0000 101.5000 "}},
        // GSI: before any station words the station is 0, 0, 0.
        {"GsiStationWithoutCoordinates",
         Format::Gsi,
         {"110001+00000001 21.102+10000000 22.102+10000000 31..00+00010000 "},
         {"1 10.0000 0.0000 0.0000  (0,0,0)"}},
        {"GsiNoDistance",
         Format::Gsi,
         {"110001+00000001 21.102+10000000 22.102+10000000 "},
         {"failed 1: no distance"}},
        // Dashes: a value the instrument did not have.
        {"GsiDashedDistance",
         Format::Gsi,
         {"110001+00000001 21.102+10000000 22.102+10000000 31..00+0000---- "},
         {"failed 1: no distance"}},
        {"GsiZeroDistance",
         Format::Gsi,
         {"110001+00000001 21.102+10000000 22.102+10000000 31..00+00000000 "},
         {"failed 1: no distance"}},
        {"GsiMissingAngle",
         Format::Gsi,
         {"110001+00000001 21.102+10000000 31..00+00010000 "},
         {"failed 1: no zenith angle"}},
        {"GsiMissingReading",
         Format::Gsi,
         {"110001+00000001 22.102+10000000 31..00+00010000 "},
         {"failed 1: no horizontal reading"}},
        {"GsiUnknownAngleUnit",
         Format::Gsi,
         {"110001+00000001 21.109+10000000 22.102+10000000 31..00+00010000 "},
         {"failed 1: unit not understood"}},
        {"GsiUnknownLengthUnit",
         Format::Gsi,
         {"110001+00000001 21.102+10000000 22.102+10000000 31..09+00010000 "},
         {"failed 1: unit not understood"}},
        {"GsiFeetAndMetres",
         Format::Gsi,
         {"87..10+00001500 ", "110001+00000001 21.102+10000000 22.102+10000000 31..01+00010000 "},
         {"failed 1: metres and feet mixed"}},
        // Feet throughout stay feet; mil: 1600 mil (east), 4 decimals.
        {"GsiFeetAndMil",
         Format::Gsi,
         {"87..11+00001500 ", "110001+00000001 21.105+16000000 22.105+16000000 31..01+00010000 "},
         {"1 10.0000 0.0000 -1.5000  (0,0,0)"}},
        {"GsiBadDigits",
         Format::Gsi,
         {"110001+00000001 21.102+1000x000 22.102+10000000 31..00+00010000 "},
         {"failed 1: a field is not a number"}},
        // Vertical angles from the horizon: 10 deg up is a zenith angle of 80,
        // 350 (or -10 on the compass) one of 100. P1: HD 100 sin 80 =
        // 98.4808, up 100 cos 80 = 17.3648; P2 the same below; heights from
        // the station's 0 with 1.5 up and 1.5 of target.
        {"NikonZeroVaHorizon",
         Format::Nikon,
         {"CO,Zero VA: Horizon", "ST,S1,,,,1.5,,", "SS,P1,1.5,100,0,10.0000,,",
          "SS,P2,1.5,100,0,350.0000,,", "CO,Zero VA: Compass", "SS,P3,1.5,100,0,-10.0000,,"},
         {"station S1 0.0000 0.0000 0.0000 (0,0,0)", "P1 0.0000 98.4808 17.3648  (0,0,0)",
          "P2 0.0000 98.4808 -17.3648  (0,0,0)", "P3 0.0000 98.4808 -17.3648  (0,0,0)"}},
        {"NikonZeroVaNotUnderstood",
         Format::Nikon,
         {"CO,Zero VA: Nadir", "ST,S1,,,,1.5,,", "SS,P1,1.2,10,0,90,,", "CO,Zero VA: Zenith",
          "SS,P2,1.2,10,90.0000,90.0000,,"},
         {"station S1 0.0000 0.0000 0.0000 (0,0,0)", "failed P1: unit not understood",
          "P2 10.0000 0.0000 0.3000  (0,0,0)"}},
        {"NikonGons",
         Format::Nikon,
         {"CO,Angle Units: Gons", "MP,S1,,10,20,30,", "ST,S1,,,,1.5,,", "SS,P1,1.5,10,100,100,,"},
         {"station S1 20.0000 10.0000 30.0000", "P1 30.0000 10.0000 30.0000 "}},
    };
}

class ObservationBadCases : public testing::TestWithParam<DumpCase> {};

TEST_P(ObservationBadCases, GiveWhatTheyCan) {
    const DumpCase& c = GetParam();
    const auto got = c.format == Format::Nikon ? ReadAll(NikonObservationReader('.'), c.lines)
                     : c.format == Format::Gsi ? ReadAll(GsiObservationReader('.'), c.lines)
                                               : ReadAll(SdrObservationReader('.'), c.lines);
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Observation, ObservationBadCases, testing::ValuesIn(BadCases()),
                         [](const testing::TestParamInfo<DumpCase>& info) {
                             return std::string(info.param.label);
                         });

}  // namespace
