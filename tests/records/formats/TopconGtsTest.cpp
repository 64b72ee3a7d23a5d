// Topcon GTS-200 block dumps of our own, worked by hand: framed in checked
// blocks as the instrument sends them, with a byte flipped on the way, cut
// short at the end of a receive, and with the framing already removed.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DumpCase.h"
#include "Instruments.h"
#include "PointList.h"
#include "ReadAs.h"
#include "TopconGts.h"

namespace {

constexpr InstrumentKind kGts = InstrumentKind::TopconGts;

// The check characters worked out here, apart from the unit: the counter
// digit, then the XOR of the 128 data bytes and the digit in three decimal
// digits.
std::string CheckOf(const std::string& data, int block) {
    const char counter = static_cast<char>('0' + block % 10);
    int x = counter;
    for (char c : data) x ^= static_cast<unsigned char>(c);
    std::string digits = std::to_string(x);
    while (digits.size() < 3) digits.insert(0, "0");
    return counter + digits;
}

// `data` as the instrument sends it: 128-character blocks, the last padded
// with blanks, each STX, data, check, ETX and `after`; EOT at the end.
std::vector<std::string> Blocks(const std::string& data) {
    std::vector<std::string> blocks;
    for (std::size_t at = 0; at < data.size(); at += 128) {
        std::string part = data.substr(at, 128);
        part.resize(128, ' ');
        blocks.push_back("\x02" + part + CheckOf(part, static_cast<int>(blocks.size())) + "\x03");
    }
    return blocks;
}

std::string Framed(const std::string& data, const std::string& after = "\n") {
    std::string text;
    for (const std::string& block : Blocks(data)) text += block + after;
    return text + "\x04";
}

// Station S1 (code PEG), instrument 1.5 high, no coordinates: it stands at
// 0, 0, 0 and its readings are azimuths.
//   P1: SD 50 m, zenith 80 deg 30 min, Hz 165 deg 15 min, target 1.6:
//     HD = 50 sin 80.5 = 49.31428, dH = 50 cos 80.5 = 8.25238;
//     E = HD sin 165.25 = 12.55551, N = HD cos 165.25 = -47.68917,
//     H = 1.5 + 8.25238 - 1.6 = 8.15238.
//   P2: SD 25 m, zenith 90, Hz 90, target 2.0: E 25, N 0, H -0.5.
//   A1: angles only: no point.
//   C1: coordinates x 1000 (northing), y 2000 (easting), z 100.
// Station C1 on C1's coordinates, instrument 1.4 high.
//   P3 in gon: SD 30 m, zenith 94.4444 gon, Hz 150 gon, target 1.3:
//     HD = 30 sin 94.4444 gon = 29.88584, dH = 30 cos 94.4444 gon = 2.61469;
//     E = 2000 + HD sin 150 gon = 2021.13248, N = 1000 + HD cos 150 gon =
//     978.86752, H = 100 + 1.4 + 2.61469 - 1.3 = 102.71469.
// 309 characters: three blocks, records running across both boundaries.
const std::string kData =
    "_'S1_(PEG_)1.500"
    "_+P1_ ?+00050000m0803000+1651500d+00049314t**+00+00100_*KERB_,1.600"
    "_+P2_ ?+00025000m0900000+0900000d+00025000t**+00+00100_*TREE_,2.000"
    "_+A1_ <0900000+0450000d_*_,2.000"
    "_+C1_ x+01000000_ y+02000000_ z+00100000_*CP"
    "_'C1_(CP_)1.400"
    "_+P3_ ?+00030000m0944444+1500000g+00029885t**+00+00100_*WALL_,1.300_";

const std::vector<ExpectedPoint> kPoints = {{"P1", 12.55551, -47.68917, 8.15238},
                                            {"P2", 25, 0, -0.5},
                                            {"C1", 2000, 1000, 100},
                                            {"P3", 2021.13248, 978.86752, 102.71469}};

// Feet: station F1, instrument 5 ft high; Q1 at 100 ft level on azimuth 45,
// target 5.5 ft: E = N = 70.71068, H = 5 - 5.5 = -0.5. Q2 in metres in a dump
// begun in feet is not computed.
const std::string kFeetData =
    "_'F1_(_)5.000"
    "_+Q1_ ?+00100000f0900000+0450000d+00100000t**+00+00100_*_,5.500"
    "_+Q2_ ?+00010000m0900000+0450000d+00010000t**+00+00100_*_,5.500_";

// The framed dump with one byte of a block's data changed.
std::string Flipped(std::size_t block, const std::string& from, const std::string& to) {
    std::vector<std::string> blocks = Blocks(kData);
    const std::size_t at = blocks[block].find(from);
    blocks[block].replace(at, from.size(), to);
    std::string text;
    for (const std::string& b : blocks) text += b + "\n";
    return text + "\x04";
}

// The framed dump whose last block stops after `keep` data characters: the
// receive ended there.
std::string CutShort(std::size_t keep) {
    const std::vector<std::string> blocks = Blocks(kData);
    return blocks[0] + "\n" + blocks[1] + "\n" + blocks[2].substr(0, 1 + keep);
}

std::vector<DumpCase> Cases() {
    std::string stripped = kData;
    stripped.resize(384, ' ');
    return {
        {"GoodBlocks",
         Framed(kData),
         kPoints,
         {"4 points, 2 from observations of a station without coordinates (0, 0, 0) (Topcon GTS: 1 "
          "coordinate, 3 from observations)",
          "1 observation not computed (line 2: no distance)",
          "GTS coordinates taken as x northing, y easting: the dump names no axis"},
         {"block", "60 or more"}},
        {"GoodBlocksWithoutLineFeeds",
         Framed(kData, ""),
         kPoints,
         {"4 points, 2 from observations of a station without coordinates (0, 0, 0) (Topcon GTS: 1 "
          "coordinate, 3 from observations)",
          "1 observation not computed (line 1: no distance)"},
         {"block"}},
        {"GoodBlocksWithCarriageReturns", Framed(kData, "\r\n"), kPoints, {}, {"block"}},
        // "TREE" made "TRFE": the block is named, its points read all the same.
        {"FlippedByteInTheSecondBlock",
         Flipped(1, "TREE", "TRFE"),
         kPoints,
         {"(Topcon GTS: 1 coordinate, 3 from observations)",
          "block 2 of 3 failed its check: its points are marked"}},
        // The check characters themselves damaged.
        {"FlippedCheckOfTheFirstBlock",
         [] {
             std::string text = Framed(kData);
             text[1 + 128 + 2] = text[1 + 128 + 2] == '9' ? '8' : '9';
             return text;
         }(),
         kPoints,
         {"block 1 of 3 failed its check: its points are marked"}},
        // The last block cut after P3's target height: P3 is read and marked.
        {"CutShortAfterTheLastPoint",
         CutShort(54 + 3),
         kPoints,
         {"(Topcon GTS: 1 coordinate, 3 from observations)",
          "block 3 of 3 failed its check: its points are marked"}},
        // Cut inside P3's measurement: P3 is lost, the block named.
        {"CutShortInsideAMeasurement",
         CutShort(20),
         {kPoints[0], kPoints[1], kPoints[2]},
         {"(Topcon GTS: 1 coordinate, 2 from observations)", "block 3 of 3 failed its check"}},
        {"FramingRemoved",
         stripped,
         kPoints,
         {"4 points, 2 from observations of a station without coordinates (0, 0, 0) (Topcon GTS: 1 "
          "coordinate, 3 from observations)",
          "1 observation not computed (line 1: no distance)"},
         {"block"}},
        // A stored copy wrapped over several lines reads the same.
        {"FramingRemovedOverLines",
         kData.substr(0, 100) + "\r\n" + kData.substr(100, 150) + "\r\n" + kData.substr(250),
         kPoints,
         {"4 points, 2 from observations of a station without coordinates (0, 0, 0) (Topcon GTS: 1 "
          "coordinate, 3 from observations)"}},
        {"FeetAndAShotInMetres",
         Framed(kFeetData),
         {{"Q1", 70.71068, 70.71068, -0.5}},
         {"1 point, 1 from observations of a station without coordinates (0, 0, 0) (Topcon GTS: 0 "
          "coordinates, 1 from observations)",
          "1 observation not computed (line 2: metres and feet mixed)"}},
        // A target without its height item closes at EOT, the height 0 as
        // none was given: P9 10 m level due north, H 1.5. A second transfer
        // on the same line goes on after the first one's EOT.
        {"TargetClosedByTheEndOfTransfer",
         Framed("_'S1_(_)1.500_+P9_ ?+00010000m0900000+0000000d+00010000t**_*X_", "") +
             Framed("_+Q9_ ?+00010000m0900000+1800000d+00010000t**_*X_", ""),
         {{"P9", 0, 10, 1.5}, {"Q9", 0, -10, 1.5}},
         {"(Topcon GTS: 0 coordinates, 2 from observations)"},
         {"block", "not computed"}},
        // The horizontal distance 1 m off slope distance x sin(zenith): the
        // columns are not trusted, and no point is given.
        {"HorizontalDistanceDisagrees",
         Framed("_'S1_(_)1.500_+P8_ ?+00050000m0803000+1651500d+00048314t**_*_,1.600_"),
         {},
         {"1 GTS record not read (line 1: horizontal distance disagrees with slope distance and "
          "zenith angle)"}},
        // Minutes of 75 written in DDDMMSS: read, and counted.
        {"ImpossibleMinutes",
         Framed("_'S1_(_)1.500_+P9_ ?+00010000m0900000+0907500d+00010000t**_*_,1.500_"),
         {{"P9", 9.99762, -0.21815, 0}},
         {"1 angle with 60 or more minutes or seconds"}},
    };
}

class GtsDumps : public testing::TestWithParam<DumpCase> {};

TEST_P(GtsDumps, GiveTheHandWorkedPointsAndSaySo) { ExpectDumpGives(GetParam(), kGts); }

INSTANTIATE_TEST_SUITE_P(Dumps, GtsDumps, testing::ValuesIn(Cases()), DumpCaseName);

// The points a reader gives, line by line, with whether each is marked.
std::vector<std::pair<std::string, bool>> Marked(const std::string& text) {
    std::unique_ptr<LineReader> reader = MakeLineReader(kGts, '.');
    std::vector<std::pair<std::string, bool>> marked;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const LineResult result = reader->Read(std::string_view(text).substr(at, end - at));
        for (const LinePoint& point : result.Points)
            if (point.Origin != PointOrigin::Station)
                marked.emplace_back(std::string(point.Name), point.Doubtful);
        at = end + 1;
    }
    return marked;
}

// Every point with a character of a failed block is marked: P2 began in
// the first block, P3 ended in the third.
TEST(TopconGtsTest, MarksThePointsOfAFailedBlock) {
    using M = std::vector<std::pair<std::string, bool>>;
    EXPECT_EQ(Marked(Framed(kData)),
              (M{{"P1", false}, {"P2", false}, {"C1", false}, {"P3", false}}));
    EXPECT_EQ(Marked(Flipped(1, "TREE", "TRFE")),
              (M{{"P1", false}, {"P2", true}, {"C1", true}, {"P3", true}}));
    EXPECT_EQ(Marked(CutShort(57)), (M{{"P1", false}, {"P2", false}, {"C1", false}, {"P3", true}}));
}

// The lines of `text`, split at LF.
std::vector<std::string_view> LinesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// What the lines from `from` give: name, values and mark of each point.
std::string ReadFrom(LineReader& reader, const std::vector<std::string_view>& lines,
                     std::size_t from) {
    std::string got;
    for (std::size_t i = from; i < lines.size(); ++i) {
        const LineResult result = reader.Read(lines[i]);
        for (const LinePoint& p : result.Points)
            got += std::string(p.Name) + " " + std::to_string(static_cast<double>(p.X)) + " " +
                   std::to_string(static_cast<double>(p.Y)) + " " +
                   std::to_string(static_cast<double>(p.Z)) + (p.Doubtful ? " marked" : "") + "\n";
        got += "line " + std::to_string(i) + " block " + std::to_string(result.Outcome.Block) +
               (result.Outcome.BlockFailed ? " failed" : "") + "\n";
    }
    return got;
}

// A record begun in one block and ended in the next comes out the same from a
// reader copied, or advanced, to any line.
TEST(TopconGtsTest, CarriesItsRecordsAcrossLinesWhenCopiedOrAdvanced) {
    for (const std::string& text : {Framed(kData), Flipped(1, "TREE", "TRFE"), CutShort(57)}) {
        const std::vector<std::string_view> lines = LinesOf(text);
        const std::unique_ptr<LineReader> whole = MakeLineReader(kGts, '.');
        const std::string expected = ReadFrom(*whole, lines, 0);
        for (std::size_t split = 1; split < lines.size(); ++split) {
            SCOPED_TRACE(split);
            const std::unique_ptr<LineReader> first = MakeLineReader(kGts, '.');
            std::string got = ReadFrom(*first, {lines.begin(), lines.begin() + split}, 0);
            const std::unique_ptr<LineReader> copy = first->Clone();
            EXPECT_EQ(got + ReadFrom(*copy, lines, split), expected);
            const std::unique_ptr<LineReader> advanced = MakeLineReader(kGts, '.');
            ASSERT_TRUE(advanced->CarriesState());
            for (std::size_t i = 0; i < split; ++i)
                if (advanced->MayChangeState(lines[i])) advanced->Advance(lines[i]);
            EXPECT_EQ(got + ReadFrom(*advanced, lines, split), expected);
        }
    }
}

// The check worked by hand: 128 blanks XOR to 0, and the digit "0" is 48.
TEST(TopconGtsTest, WorksTheCheckAsTheInstrumentDoes) {
    const std::string blanks(128, ' ');
    EXPECT_EQ(GtsBlockCheck(blanks, '0'), "0048");
    EXPECT_EQ(GtsBlockCheck(blanks, '3'), "3051");
    EXPECT_TRUE(GtsBlockCheckMatches(blanks, "0048"));
    EXPECT_FALSE(GtsBlockCheckMatches(blanks, "1048"));
    EXPECT_FALSE(GtsBlockCheckMatches(blanks, "0049"));
    EXPECT_FALSE(GtsBlockCheckMatches(blanks.substr(1), "0048"));
    for (int block = 0; block < 3; ++block) {
        const std::string data = kData.substr(0, 128);
        EXPECT_EQ(GtsBlockCheck(data, static_cast<char>('0' + block)), CheckOf(data, block));
    }
}

TEST(TopconGtsTest, ReadsTheColumnsOfAMeasurement) {
    GtsMeasurement m;
    ASSERT_EQ(ReadGtsMeasurement("+00031207m0892215+2174405d+00031205t**+00+00100", m),
              GtsMeasurementFault::None);
    EXPECT_DOUBLE_EQ(m.SlopeDistance, 31.207);
    EXPECT_FALSE(m.Feet);
    EXPECT_DOUBLE_EQ(m.Zenith, 89.2215);
    EXPECT_DOUBLE_EQ(m.Horizontal, 217.4405);
    EXPECT_EQ(m.Angle, AngleUnit::DegreesSexagesimal);
    ASSERT_TRUE(m.HorizontalDistance);
    EXPECT_DOUBLE_EQ(*m.HorizontalDistance, 31.205);
    EXPECT_EQ(ReadGtsMeasurement("+00031207f0892215-2174405g", m), GtsMeasurementFault::None);
    EXPECT_TRUE(m.Feet);
    EXPECT_DOUBLE_EQ(m.Horizontal, -217.4405);
    EXPECT_EQ(m.Angle, AngleUnit::Gon);
    EXPECT_FALSE(m.HorizontalDistance);
    EXPECT_EQ(ReadGtsMeasurement("+00031207m0892215+2174405", m), GtsMeasurementFault::CutShort);
    EXPECT_EQ(ReadGtsMeasurement("+0003120Xm0892215+2174405d", m), GtsMeasurementFault::NotANumber);
    EXPECT_EQ(ReadGtsMeasurement("+00031207k0892215+2174405d", m),
              GtsMeasurementFault::UnknownUnit);
}

TEST(TopconGtsTest, IsInTheInstrumentTable) {
    const Instrument* row = FindInstrument(kGts);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->Caption, "Topcon GTS");
    EXPECT_STREQ(row->CliWord, "topcon-gts");
    EXPECT_TRUE(row->IsRecord("\x02_'S1"));
    EXPECT_TRUE(row->IsRecord("_'S1_(PEG_)1.500_"));
    EXPECT_FALSE(row->IsRecord("STN     S1,1.500,STN"));
}

}  // namespace
