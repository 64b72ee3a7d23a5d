/*
 * Checks the save and import commands by the bytes and lines they produce. A save test passes
 * instrument text to a command, reads the file back and compares it with a literal or a fixture;
 * an import test goes the other way, writing a file and checking the lines appended to a vector.
 * The angle list is also checked as plain text, without a file. Several tests save repeatedly to
 * one path, so a later save must replace the earlier contents in full.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "FileCommands.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "SokkiaSdr.h"
#include "TestFiles.h"

namespace {

class FileCommandsTest : public TempFolderTest {};

// ---- Save Coord File

TEST_F(FileCommandsTest, CoordFileOfMixedSdrDump) {
    const std::string path = Path("dump.txt");
    SaveCoordFile(path, Fixture("files-sdr-dump.txt"), InstrumentKind::Sokkia, '.');
    EXPECT_EQ(ReadBytes(path), Fixture("files-sdr-dump.coord.txt"));
}

struct CoordCase {
    const char* name;
    const char* line;
    InstrumentKind kind;
    char separator;
    const char* written;
};

// In the decimal comma row the separator is also the field delimiter, so 29654,576 comes out
// looking like two fields. The Pentax rows keep blanks in name and code and drop what follows the
// fifth field. Halves round by their decimal digits: -2.0005 gives -2.001. A comma must follow the
// third coordinate: P1,100,200,300 gives no point, whereas an empty code after that comma is
// accepted.
const CoordCase kCoordCases[] = {
    {"decimal comma", "08TP             N5229654,576       30806,140       178,436         T",
     InstrumentKind::Sokkia, ',', "N52,29654,576,30806,140,178,436,T,\r\n"},
    {"pentax keeps blanks", " P1 , -100.5,200,300.0004, C ,rest", InstrumentKind::PentaxCsv, '.',
     " P1 ,-100.500,200.000,300.000, C ,\r\n"},
    {"half away from zero", "P1,-2.0005,2.0005,-0.0005,", InstrumentKind::PentaxCsv, '.',
     "P1,-2.001,2.001,-0.001,,\r\n"},
    {"no point", "P1,100,200,300", InstrumentKind::PentaxCsv, '.', ""},
    {"high bytes kept", "\xC7\xD1\xE6,1,2,3,\xFF\x80,", InstrumentKind::PentaxCsv, '.',
     "\xC7\xD1\xE6,1.000,2.000,3.000,\xFF\x80,\r\n"},
};

TEST_F(FileCommandsTest, CoordFileLines) {
    for (const auto& c : kCoordCases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("coord.txt");
        // The path is the same for every row, so the row that expects an empty file also shows
        // that the previous row's line is gone.
        SaveCoordFile(path, c.line, c.kind, c.separator);
        EXPECT_EQ(ReadBytes(path), c.written);
    }
}

TEST_F(FileCommandsTest, CoordFileWithoutPointsIsEmptyAndReplacesOldFile) {
    const std::string path = Path("coord.txt");
    WriteBytes(path, "old contents\r\n");
    // The SDR dump holds no line that the Zeiss R4 reader takes; the save still leaves an empty
    // file in place of the old one.
    SaveCoordFile(path, Fixture("files-sdr-dump.txt"), InstrumentKind::ZeissR4, '.');
    EXPECT_EQ(ReadBytes(path), "");
    SaveCoordFile(path, "", InstrumentKind::Sokkia, '.');
    EXPECT_EQ(ReadBytes(path), "");
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"coord.txt"});
}

TEST_F(FileCommandsTest, LinesLongerThanTheWriteBufferArriveWhole) {
    // Names of 3 MB: more than the exports gather before each write.
    const std::string name(3 << 20, 'N');
    const std::string text = "P1,1,2,3,A,\r\n" + name + ",1.5,2e0,-3,B,\r\nP3,4,5,6,C,";
    const std::string coord = Path("long.txt");
    SaveCoordFile(coord, text, InstrumentKind::PentaxCsv, '.');
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of text on a mismatch.
    EXPECT_TRUE(ReadBytes(coord) == "P1,1.000,2.000,3.000,A,\r\n" + name +
                                        ",1.500,2.000,-3.000,B,\r\nP3,4.000,5.000,6.000,C,\r\n");
    const std::string dxf = Path("long.dxf");
    SaveDxfFile(dxf, text, InstrumentKind::PentaxCsv, '.');
    const std::string drawing = ReadBytes(dxf);
    EXPECT_NE(drawing.find("\r\n1\r\n" + name + "\r\n40\r\n"), std::string::npos);
    EXPECT_EQ(drawing.substr(drawing.size() - 19), "0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

// ---- Save DXF File

TEST_F(FileCommandsTest, DxfOfOnePoint) {
    const std::string path = Path("point.dxf");
    SaveDxfFile(path,
                "00NMSDR33 V04-04.02\r\n"
                "08TP             N5229654.576       30806.14        178.436         T\r\n",
                InstrumentKind::Sokkia, '.');
    EXPECT_EQ(ReadBytes(path), Fixture("files-point.dxf"));
}

TEST_F(FileCommandsTest, DxfWithoutPointsHasEightLines) {
    for (const char* text : {"", "no point here\r\n\r\n"}) {
        const std::string path = Path("empty.dxf");
        SaveDxfFile(path, text, InstrumentKind::Leica, '.');
        EXPECT_EQ(ReadBytes(path), Fixture("files-empty.dxf"));
    }
}

std::string SdrLine(const char* name, const char* x, const char* y, const char* z) {
    return ComposeSdrRecord(name, x, y, z, "");
}

// Counts overlapping matches too, since the search resumes one character after the start of the
// last match: "aa" is found twice in "aaa".
std::size_t Count(const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// One height reaches the drawing in two forms: the label is rounded to three decimals with the
// chosen separator, -2,001, while group 30 keeps the value read, -2.0005, with a point whatever
// the separator.
TEST_F(FileCommandsTest, DxfHeightLabelUsesSeparatorAndReadValue) {
    const std::string path = Path("h.dxf");
    SaveDxfFile(path, SdrLine("P1", "1", "2", "-2,0005") + "\r\n" + SdrLine("P2", "1", "2", "0"),
                InstrumentKind::Sokkia, ',');
    const std::string dxf = ReadBytes(path);
    EXPECT_EQ(Count(dxf, "\r\n1\r\n-2,001\r\n"), 1u);
    EXPECT_EQ(Count(dxf, "\r\n1\r\n0,000\r\n"), 1u);
    EXPECT_EQ(Count(dxf, "\r\n30\r\n-2.00050000000000E+0000\r\n"), 1u);
}

// A double ends near 1.8e308, so 1e400 does not fit and P1 is left out without stopping the save.
// The height -1e-400 underflows to negative zero, and P3 stays. Two POINT matches for two points
// also show that no such entity was written for P1.
TEST_F(FileCommandsTest, DxfPassesOverPointBeyondDoubleRange) {
    const std::string path = Path("big.dxf");
    SaveDxfFile(path, "P1,1e400,2,3,\r\nP2,1,2,3,\r\nP3,1,2,-1e-400,", InstrumentKind::PentaxCsv,
                '.');
    const std::string dxf = ReadBytes(path);
    EXPECT_EQ(Count(dxf, "\r\nP1\r\n"), 0u);
    EXPECT_EQ(Count(dxf, "\r\nP2\r\n"), 1u);
    // Too small for a double: a zero of its sign.
    EXPECT_EQ(Count(dxf, "\r\nP3\r\n"), 1u);
    EXPECT_EQ(Count(dxf, "\r\n30\r\n-0.00000000000000E+0000\r\n"), 1u);
    EXPECT_EQ(Count(dxf, "POINT"), 2u);
    EXPECT_EQ(dxf.substr(dxf.size() - 19), "0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

// ---- Save Raw File

TEST_F(FileCommandsTest, RawFileKeepsEveryByte) {
    std::string all;
    // The counter is an int because a char could not reach 256 and the loop would not end. The
    // bytes include NUL, CR and LF, which a text conversion could cut or change.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (const std::string& text : {Fixture("files-raw.bin"), all, std::string()}) {
        const std::string path = Path("raw.txt");
        SaveRawFile(path, text);
        EXPECT_EQ(ReadBytes(path), text);
    }
}

// ---- Save Ang File

TEST_F(FileCommandsTest, AngleFileOfPentaxDumpReplacesOldFile) {
    const std::string path = Path("ang.txt");
    WriteBytes(path, "old contents");
    SaveAngFile(path, Fixture("files-ang-pentax.txt"), 1);
    EXPECT_EQ(ReadBytes(path), Fixture("files-ang-pentax.expected.txt"));
    SaveAngFile(path, Fixture("files-ang-pentax.txt"), 0);
    EXPECT_EQ(ReadBytes(path), "");
}

struct AngleCase {
    const char* name;
    const char* text;
    std::uint16_t instrument;
    const char* written;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// AngleCase; without it a failure would show the struct as raw bytes.
void PrintTo(const AngleCase& c, std::ostream* os) {
    *os << Quoted(c.text) << " for instrument " << c.instrument;
}

class AngleList : public testing::TestWithParam<AngleCase> {};

TEST_P(AngleList, OfText) {
    const AngleCase& c = GetParam();
    EXPECT_EQ(AngleListText(c.text, c.instrument), c.written);
}

// The first two lines are passed over, so TwoLines gives nothing. Each later line gives its field
// and three blanks, with a line break only after the capital tag PPD. The nine characters of
// "0001PPD1," are too short to hold a field, whereas the ten of "0001PPD X," give X. A longer
// field keeps its last 16 characters: of A to T, E to T remain. The case names become test names,
// so they need to be plain letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AngleList,
    testing::Values(AngleCase{"OtherInstrument", "h\r\nh\r\n0001PPD   1.5000,\r\n", 0, ""},
                    AngleCase{"Zeiss", "h\r\nh\r\n0001PPD   1.5000,\r\n", 2, ""},
                    AngleCase{"TwoLines", "h\r\n0001PPD   1.5000,\r\n", 1, ""},
                    AngleCase{"ShortLines", "h\r\nh\r\n0001PPD1,\r\n0001AAA\r\n\r\n", 1,
                              "   \r\n      "},
                    AngleCase{"LowerCaseTag", "h\r\nh\r\n0001ppd   1.5000,\r\n0001PPD 2,", 1,
                              "1.5000   2   \r\n"},
                    AngleCase{"LastSixteenOfField", "h\r\nh\r\n0001AAA ABCDEFGHIJKLMNOPQRST,", 1,
                              "EFGHIJKLMNOPQRST   "},
                    AngleCase{"TrimmedAfterCut", "h\r\nh\r\n0001AAA \t 12.5 \t,", 1, "12.5   "},
                    AngleCase{"TenCharacters", "h\r\nh\r\n0001PPD X,", 1, "X   \r\n"}),
    [](const testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

// ---- Read Autocogo file

TEST_F(FileCommandsTest, ImportAppendsConvertedLines) {
    const std::string path = Path("list.txt");
    WriteBytes(path, Fixture("files-autocogo.txt"));
    // The entry already in the vector must survive the import. Converted numbers have a sign,
    // eight digits before the point and three after, and a zero may carry a minus.
    std::vector<std::string> lines{"kept"};
    ReadAutocogoFile(path, '.', lines);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "kept",
                         "N52,+00029654.576,+00030806.140,+00000178.436,T,",
                         "A1,-00000012.500,-00000000.000,+00000003.000,,",
                         "P7,+00000100.250,+00000200.500,+00000003.100,fence post,",
                         "C3,+00000001.000,+00000002.000,+00000003.000,K,",
                     }));
}

// Lines before the bad one stay in the vector and reading ends there, so C is not added. The index
// counts from 0, so 1 names the second line. A missing field is reported as empty text, just like
// an empty line. The rows also cover CR LF, LF and lone CR as line breaks.
TEST_F(FileCommandsTest, ImportStopsAtBadLineKeepingEarlierOnes) {
    struct {
        const char* name;
        const char* file;
        const char* badText;
    } cases[] = {
        {"word", "A 1 2 3\r\nB 1 x 3\r\nC 1 2 3\r\n", "x"},
        {"empty line", "A 1 2 3\n\nC 1 2 3\n", ""},
        {"three fields", "A 1 2 3\rB 1 2\r", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("list.txt");
        WriteBytes(path, c.file);
        std::vector<std::string> lines;
        try {
            ReadAutocogoFile(path, '.', lines);
            ADD_FAILURE() << "no NotANumber";
        } catch (const NotANumber& e) {
            EXPECT_EQ(e.text(), c.badText);
            EXPECT_EQ(e.lineIndex(), 1u);
        }
        EXPECT_EQ(lines, std::vector<std::string>{"A,+00000001.000,+00000002.000,+00000003.000,,"});
    }
}

TEST_F(FileCommandsTest, ImportOfEmptyFileAddsNothing) {
    const std::string path = Path("empty.txt");
    WriteBytes(path, "");
    std::vector<std::string> lines{"a"};
    ReadAutocogoFile(path, '.', lines);
    EXPECT_EQ(lines, std::vector<std::string>{"a"});
}

TEST_F(FileCommandsTest, ImportOfMissingFileIsAFileError) {
    const std::string path = Path("nothing.txt");
    std::vector<std::string> lines;
    try {
        ReadAutocogoFile(path, '.', lines);
        FAIL() << "no FileError";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    EXPECT_TRUE(lines.empty());
}

}  // namespace
