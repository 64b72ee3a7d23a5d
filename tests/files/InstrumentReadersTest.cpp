// Each instrument's lines through the coordinate file: the lines a reader
// takes, the points it gives and the exact bytes written; and the same
// points from a dump read whole and in any split into blocks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CaseName.h"
#include "FileCommands.h"
#include "Instruments.h"
#include "LineBlocks.h"
#include "PointList.h"
#include "TestFiles.h"

namespace {

struct ReaderCase {
    const char* name;
    InstrumentKind kind;
    std::string text;
    char separator;
    std::string written;  // the coordinate file
};

std::ostream& operator<<(std::ostream& os, const ReaderCase& c) { return os << c.name; }

using K = InstrumentKind;

const std::vector<ReaderCase>& Cases() {
    static const std::vector<ReaderCase> cases = {
        // GSI8: word index, four information characters, sign, 8 data characters.
        {"Gsi8Metre", K::Leica, "110001+00001001 81..00+00012345 82..00+00067890 83..00+00000123 ",
         '.', "1001,12.345,67.890,0.123,,\r\n"},
        {"Gsi8LastBlankMissing", K::Leica,
         "110001+00001001 81..00+00012345 82..00+00067890 83..00+00000123", '.',
         "1001,12.345,67.890,0.123,,\r\n"},
        {"Gsi8Feet", K::Leica, "110002+00000007 81..01+00012345 82..01+00067890 83..01+00000123 ",
         '.', "7,12.345,67.890,0.123,,\r\n"},
        {"Gsi8TenthMillimetre", K::Leica,
         "110003+00000003 81..06+00123456 82..06+00020005 83..06-00020005 ", '.',
         "3,12.346,2.001,-2.001,,\r\n"},
        {"Gsi8TenThousandthFoot", K::Leica,
         "110004+00000004 81..07+00123454 82..07+00000005 83..07-00000004 ", '.',
         "4,12.345,0.001,0.000,,\r\n"},
        {"Gsi8HundredthMillimetre", K::Leica,
         "110005+00000005 81..08+12345678 82..08+00000050 83..08-00100049 ", '.',
         "5,123.457,0.001,-1.000,,\r\n"},
        {"Gsi8Signs", K::Leica, "110006+00000006 81..00-00012345 82..00+00000000 83..00-00000000 ",
         '.', "6,-12.345,0.000,0.000,,\r\n"},
        {"Gsi8NameWithLetters", K::Leica,
         "11....+000000A1 81..00+00001000 82..00+00002000 83..00+00000300 ", '.',
         "A1,1.000,2.000,0.300,,\r\n"},
        {"Gsi8NameAllZeros", K::Leica,
         "110007+00000000 81..00+00001000 82..00+00002000 83..00+00000300 ", '.',
         "0,1.000,2.000,0.300,,\r\n"},
        {"Gsi8CodeWord", K::Leica,
         "110008+00000008 81..00+00001000 82..00+00002000 83..00+00000300 71....+0000TREE ", '.',
         "8,1.000,2.000,0.300,TREE,\r\n"},
        {"Gsi8DecimalComma", K::Leica,
         "110009+00000009 81..00+00012345 82..00+00067890 83..00+00000123 ", ',',
         "9,12,345,67,890,0,123,,\r\n"},
        {"Gsi8WithAnglesAndDistance", K::Leica,
         "110010+00000010 21.324+08712345 22.324+09000000 31..00+00012345 "
         "81..00+00001000 82..00+00002000 83..00+00000300 ",
         '.', "10,1.000,2.000,0.300,,\r\n"},
        {"Gsi8WordCutShort", K::Leica,
         "110011+00000011 81..00+00001000 82..00+00002000 83..00+0003", '.', ""},
        {"Gsi8MissingBlank", K::Leica,
         "110012+00000012 81..00+0000100082..00+00002000 83..00+00000300", '.', ""},
        {"Gsi8Dashes", K::Leica, "110013+00000013 81..00+00001000 82..00+00002000 83..00+0000---- ",
         '.', ""},
        {"Gsi8AngleUnitOnCoordinate", K::Leica,
         "110014+00000014 81..02+00001000 82..00+00002000 83..00+00000300 ", '.', ""},
        {"Gsi8WithoutHeight", K::Leica, "110015+00000015 81..00+00001000 82..00+00002000 ", '.',
         ""},
        // An observation from a station without coordinates: Hz 234.5678 gon,
        // V 99.1234 gon, 12.345 m: HD 12.34383, E -6.378, N -10.568, dH 0.170.
        {"Gsi8Observation", K::Leica,
         "110016+00000016 21.102+23456780 22.102+09912340 31..00+00012345 ", '.',
         "16,-6.378,-10.568,0.170,,\r\n"},
        {"Gsi8CoordinateTwice", K::Leica,
         "110018+00000018 81..00+00001000 82..00+00002000 83..00+00000300 82..00+00002001", '.',
         ""},
        {"Gsi8BadSign", K::Leica, "110017+00000017 81..00*00001000 82..00+00002000 83..00+00000300",
         '.', ""},
        // GSI16: a "*" before the first word, 16 data characters.
        {"Gsi16", K::Leica,
         "*110001+000000000PILLAR7 81..00+0000000000123456 82..00+0000000000654321 "
         "83..00-0000000000001000 ",
         '.', "PILLAR7,123.456,654.321,-1.000,,\r\n"},
        {"Gsi16LargeValues", K::Leica,
         "*110002+0000000000000002 81..08+0000056530012345 82..06+0000037468123456 "
         "83..00+0000000000012345 71....+00000000BOUNDARY",
         '.', "2,565300.123,3746812.346,12.345,BOUNDARY,\r\n"},
        {"Gsi16WordOfGsi8Length", K::Leica,
         "*110003+00000003 81..00+00001000 82..00+00002000 83..00+00000300 ", '.', ""},
        {"Gsi16Dashes", K::Leica,
         "*110004+0000000000000004 81..00+0000000000001000 82..00+0000000000002000 "
         "83..00+00000000000-----",
         '.', ""},
        // The code of a code block belongs to the measurements after it, until
        // the next; a measurement's own word 71 goes before it.
        {"CodeBlockBeforeMeasurements", K::Leica,
         "110001+00000001 81..00+00001000 82..00+00002000 83..00+00000300\r\n"
         "410002+0000ROAD 42....+00000001\r\n"
         "110003+00000003 81..00+00001000 82..00+00002000 83..00+00000300\r\n"
         "110004+00000004 81..00+00001000 82..00+00002000 83..00+00000300 71....+0000KERB\r\n"
         "110005+00000005 81..00+00001000 82..00+00002000 83..00+00000300\r\n"
         "*410006+000000000000WALL\r\n"
         "110007+00000007 81..00+00001000 82..00+00002000 83..00+00000300\r\n",
         '.',
         "1,1.000,2.000,0.300,,\r\n3,1.000,2.000,0.300,ROAD,\r\n4,1.000,2.000,0.300,KERB,\r\n"
         "5,1.000,2.000,0.300,ROAD,\r\n7,1.000,2.000,0.300,WALL,\r\n"},
        {"GsiBesideFreeLines", K::Leica,
         "P1 100 200 300 CODE\n110002+00000002 81..00+00001000 82..00+00002000 83..00+00000300\n"
         "41 1 2 3\n",
         '.',
         "P1,100.000,200.000,300.000,CODE,\r\n2,1.000,2.000,0.300,,\r\n41,1.000,2.000,3.000,,\r\n"},

        // Nikon RAW coordinate records: type,point,id,northing,easting,elevation,code.
        {"NikonUploaded", K::NikonRaw, "UP,PT1,,5000.0000,1000.0000,100.0000,CP\r\n", '.',
         "PT1,1000.000,5000.000,100.000,CP,\r\n"},
        {"NikonEachCoordinateRecord", K::NikonRaw,
         "MP,2,,1.0005,2.0005,-3.0005,\nCC,3,,1,2,3,FENCE\nRE,4,ID4,10,20,30,STN\n", '.',
         "2,2.001,1.001,-3.001,,\r\n3,2.000,1.000,3.000,FENCE,\r\n4,20.000,10.000,30.000,STN,\r\n"},
        {"NikonCommaInCode", K::NikonRaw, "CC,5,,1,2,3,TREE,OAK 30\n", '.',
         "5,2.000,1.000,3.000,TREE,OAK 30,\r\n"},
        {"NikonWithoutCode", K::NikonRaw, "UP,6,,1,2,3\n", '.', "6,2.000,1.000,3.000,,\r\n"},
        {"NikonEmptyElevation", K::NikonRaw, "MP,7,,1,2,,\n", '.', ""},
        {"NikonEmptyName", K::NikonRaw, "MP,,,1,2,3,\n", '.', ",2.000,1.000,3.000,,\r\n"},
        {"NikonTooFewFields", K::NikonRaw, "UP,8,,1,2\n", '.', ""},
        {"NikonOtherRecords", K::NikonRaw,
         "CO,Nikon RAW data format V2.00\nCO,Dist Units: Metres\n"
         "ST,1,,2,,1.5000,0.0000,0.0000\nSS,3,1.5000,10.0000,90.0000,90.0000,10:00:00,TREE\n",
         '.', "3,10.000,0.000,0.000,TREE,\r\n"},
        {"NikonLowerCaseType", K::NikonRaw, "up,9,,1,2,3,\n", '.', ""},
        {"NikonDecimalComma", K::NikonRaw, "UP,10,,5000.125,1000.5,100,C\n", ',',
         "10,1000,500,5000,125,100,000,C,\r\n"},

        // Topcon text raw: a station with its XYZ and a shot, in both tag
        // forms; the record's "." read whatever the separator.
        {"TopconStationAndShot", K::TopconText,
         "UNITS   M,G\nSTN     S12,1.552,\nXYZ     2315.400,7120.880,88.310\n"
         "BKB     S11,213.44120,0.00000\nSS      T401,1.500,KERB\nSD      "
         "57.81200,98.40120,23.4410\n",
         '.', "S12,2315.400,7120.880,88.310,,\r\nT401,2294.315,7110.654,88.951,KERB,\r\n"},
        {"TopconCommaAfterTagDecimalComma", K::TopconText,
         "UNITS,F,D\nSTN,100,5.10,CP\nXYZ,5000.125,10000.00,500.00\nBKB,101,45.0000,0.0000\n"
         "SS,102,5.50,IP\nHD,45.0000,100.00,2.50\n",
         ',', "100,5000,125,10000,000,500,000,CP,\r\n102,5100,125,10000,000,502,100,IP,\r\n"},
        // Geodimeter label=value blocks: a station's coordinates, a shot
        // from it (gon assumed: 100 gon is east), a point's coordinates with
        // a decimal comma in the program.
        {"GeodimeterStationAndShot", K::Geodimeter,
         "2=S1\n3=1.500\n37=1000.000\n38=2000.000\n39=100.000\n5=P1\n4=TREE\n6=1.500\n"
         "7=100.0000\n8=100.0000\n9=10.000\n>\n",
         '.', "S1,2000.000,1000.000,100.000,,\r\nP1,2010.000,1000.000,100.000,TREE,\r\n"},
        {"GeodimeterDecimalComma", K::Geodimeter, "5=A1\n4=PEG\n37=100.125\n38=200.5\n39=10\n", ',',
         "A1,200,500,100,125,10,000,PEG,\r\n"},

        // Topcon GTS-200: a station without coordinates and a shot, framed
        // in a checked block, and with the framing removed.
        {"TopconGtsFramedBlock", K::TopconGts,
         "\x02_'S1_(PEG_)1.500_+P2_ ?+00025000m0900000+0900000d+00025000t**+00+00100_*TREE_,"
         "2.000_" +
             std::string(42, ' ') + "0017\x03\n\x04",
         '.', "P2,25.000,0.000,-0.500,TREE,\r\n"},
        {"TopconGtsFramingRemoved", K::TopconGts,
         "_'S1_(PEG_)1.500_+P2_ ?+00025000m0900000+0900000d+00025000t**+00+00100_*TREE_,2.000_",
         '.', "P2,25.000,0.000,-0.500,TREE,\r\n"},
        // Trimble M5: a Y/X/Z line (Y the easting, written first), and the same
        // with a decimal comma in the program.
        {"TrimbleM5Coordinates", K::TrimbleM5,
         "For M5|Adr 00032|PI1           S             K14|Y        2150.000 m   "
         "|X        5080.000 m   |Z         101.000 m   | \r\n",
         '.', "K14,2150.000,5080.000,101.000,,\r\n"},
        {"TrimbleM5DecimalComma", K::TrimbleM5,
         "For M5|Adr 00033|PI1                         301|Y        2194.675 m   "
         "|X        5061.863 m   |Z         100.273 m   | \r\n",
         ',', "301,2194,675,5061,863,100,273,,\r\n"},
        // A station and two shots without Y/X/Z lines of their own: 20 m at
        // 45 deg level, 30 m east 2.5 m up.
        {"TrimbleM5Shots", K::TrimbleM5,
         "For M5|Adr 00001|PI1           S             K14|Y        2150.000 m   "
         "|X        5080.000 m   |Z         101.000 m   | \r\n"
         "For M5|Adr 00002|PI1                         303|SD         20.000 m   "
         "|Hz        45.0000 DEG |V1        90.0000 DEG | \r\n"
         "For M5|Adr 00003|PI1                         306|HD         30.000 m   "
         "|Hz       100.0000 gon |h           2.500 m   | \r\n",
         '.',
         "K14,2150.000,5080.000,101.000,,\r\n303,2164.142,5094.142,101.000,,\r\n"
         "306,2180.000,5080.000,103.500,,\r\n"},
        // Zeiss R4 lines as instruments write them: capital axis letters and
        // each value's unit.
        {"R4CapitalX", K::ZeissR4,
         "For R4|KR    1001 X     1000.123 m    Y    -2000.500 m    Z      100.250 m   |", '.',
         "1001,1000.123,-2000.500,100.250,,\r\n"},
        // SDR coordinate records of every derivation code.
        {"SdrKeyedIn", K::Sokkia,
         "08KI             N5229654.576       30806.140       178.436         T               ",
         '.', "N52,29654.576,30806.140,178.436,T,\r\n"},
        {"SdrComputed", K::Sokkia,
         "08CO               129654.576       30806.140       178.436                         ",
         '.', "1,29654.576,30806.140,178.436,,\r\n"},
        {"SdrLowerCaseCode", K::Sokkia,
         "08ki             N5229654.576       30806.140       178.436         T               ",
         '.', ""},
        {"SdrDigitCode", K::Sokkia,
         "0812             N5229654.576       30806.140       178.436         T               ",
         '.', ""},
    };
    return cases;
}

class ReadsInstrumentDump : public TempFolderTest,
                            public testing::WithParamInterface<ReaderCase> {};

TEST_P(ReadsInstrumentDump, IntoTheCoordinateFile) {
    const ReaderCase& c = GetParam();
    const std::string path = Path("coord.txt");
    SaveCoordFile(path, c.text, c.kind, c.separator);
    EXPECT_EQ(ReadBytes(path), c.written);
    // The same lines with LF breaks and with CR LF breaks.
    std::string lf, crlf;
    for (const char ch : c.text) {
        if (ch == '\r') continue;
        lf += ch;
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    for (const std::string& text : {lf, crlf}) {
        SaveCoordFile(path, text, c.kind, c.separator);
        EXPECT_EQ(ReadBytes(path), c.written);
    }
    // The status line's count and the map's points agree with the file.
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = c.written.find('\n', at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(CountPoints(c.text, c.kind, c.separator), lines);
    EXPECT_EQ(ReadPoints(c.text, c.kind, c.separator).size(), lines);
}

INSTANTIATE_TEST_SUITE_P(Lines, ReadsInstrumentDump, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<ReaderCase>& info) {
                             return std::string(info.param.name);
                         });

// Every case's lines in one dump, read by each instrument: the coordinate
// file and the DXF are the same when the dump is read in blocks of any size
// (on several threads) as when it is read whole.
class BlockSplit : public TempFolderTest {};

TEST_F(BlockSplit, GivesThePointsOfTheWholeDump) {
    std::string dump;
    for (const ReaderCase& c : Cases()) {
        dump += c.text;
        if (!dump.empty() && dump.back() != '\n') dump += "\r\n";
    }
    for (const Instrument& instrument : Instruments()) {
        SCOPED_TRACE(instrument.Caption);
        const std::string whole = Path("whole.txt");
        SaveCoordFile(whole, dump, instrument.Kind, '.');
        const std::string expected = ReadBytes(whole);
        const std::string wholeDxf = Path("whole.dxf");
        SaveDxfFile(wholeDxf, dump, instrument.Kind, '.');
        const std::string expectedDxf = ReadBytes(wholeDxf);
        for (std::size_t blockSize : {1, 2, 3, 7, 16, 64, 100, 333, 1000}) {
            SCOPED_TRACE(blockSize);
            const std::string path = Path("split.txt");
            LineBlocks blocks = LineBlocks::OfText(dump, blockSize);
            SaveCoordFile(path, blocks, instrument.Kind, '.');
            EXPECT_EQ(ReadBytes(path), expected);
            LineBlocks dxfBlocks = LineBlocks::OfText(dump, blockSize);
            SaveDxfFile(Path("split.dxf"), dxfBlocks, instrument.Kind, '.');
            EXPECT_EQ(ReadBytes(Path("split.dxf")), expectedDxf);
        }
    }
}

// What the lines gave, counted while the save converts the blocks (the CLI's
// words), is what a count of the whole text gives: the same points by origin,
// the same lines not read and observations not computed, the first of each
// named by its line in the whole dump.
TEST_F(BlockSplit, CountsWhatTheLinesGaveAsTheWholeText) {
    std::string dump;
    for (const ReaderCase& c : Cases()) {
        dump += c.text;
        if (!dump.empty() && dump.back() != '\n') dump += "\r\n";
    }
    dump += Fixture("records-gsi-observations.txt") + Fixture("records-sdr-observations.txt") +
            Fixture("records-nikon-observations.txt") + Fixture("records-topcon-observations.txt");
    for (const Instrument& instrument : Instruments()) {
        SCOPED_TRACE(instrument.Caption);
        const LineTally whole = TallyPoints(dump, instrument.Kind, '.');
        for (std::size_t blockSize : {1, 7, 100, 1000, 1 << 20}) {
            SCOPED_TRACE(blockSize);
            for (const bool dxf : {false, true}) {
                LineTally tally;
                tally.Coordinates = 99;  // the save starts it afresh
                LineBlocks blocks = LineBlocks::OfText(dump, blockSize);
                const std::size_t points =
                    dxf ? SaveDxfFile(Path("split.dxf"), blocks, instrument.Kind, '.', &tally)
                        : SaveCoordFile(Path("split.txt"), blocks, instrument.Kind, '.', &tally);
                EXPECT_EQ(tally.Points(), points);
                EXPECT_EQ(PointsStatusText(tally, instrument.Caption),
                          PointsStatusText(whole, instrument.Caption));
                EXPECT_EQ(tally.NotRead, whole.NotRead);
                EXPECT_EQ(tally.NotComputed, whole.NotComputed);
            }
        }
    }
    EXPECT_GT(TallyPoints(dump, InstrumentKind::Leica, '.').NotRead, 5u);
}

}  // namespace
