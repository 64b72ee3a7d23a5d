/*
 * Pins down the drawing writer's output byte for byte, from the form of a single real to whole
 * files. A drawing is begun, filled with points and texts that take the layer and colour set at
 * that moment, and ended. Only the end puts the file in place, so a writer destroyed before it
 * leaves the folder as it was. The remaining tests hold calls outside that order, values that
 * aren't finite and a folder that doesn't exist to their exceptions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "OutputFile.h"
#include "TestFiles.h"
#include "UDxf.h"

namespace {

struct RealCase {
    double value;
    const char* text;
};

// The form is a minus or a space, one digit, a point, 14 decimals, E, the exponent's sign and four
// exponent digits: 1+1+1+14+1+1+4 = 23 characters. So 178.436 becomes 1.78436 times ten to the
// 2nd, with zeros filling the decimals. Negative zero keeps its minus.
const RealCase kRealCases[] = {
    {1.5, " 1.50000000000000E+0000"},
    {-29654.576, "-2.96545760000000E+0004"},
    {0.0, " 0.00000000000000E+0000"},
    {-0.0, "-0.00000000000000E+0000"},
    {2.0, " 2.00000000000000E+0000"},
    {0.5, " 5.00000000000000E-0001"},
    {178.436, " 1.78436000000000E+0002"},
    {0.001, " 1.00000000000000E-0003"},
    {1234567.891, " 1.23456789100000E+0006"},
    {12.345678901234567, " 1.23456789012346E+0001"},
    {1.2345678901234567, " 1.23456789012346E+0000"},
    // A carry through every digit moves the exponent.
    {9.999999999999998, " 1.00000000000000E+0001"},
    {-99999.99999999999, "-1.00000000000000E+0005"},
    // Rounded twice: to 18 digits (...882500) and then half up, so up,
    // although the exact value 1.2902749838788249991... lies below the half.
    {1.290274983878825, " 1.29027498387883E+0000"},
    {1.556716053447605, " 1.55671605344761E+0000"},
    // Three-digit exponents and the ends of the double range.
    {1e300, " 1.00000000000000E+0300"},
    {-2.5e-300, "-2.50000000000000E-0300"},
    {std::numeric_limits<double>::max(), " 1.79769313486232E+0308"},
    {std::numeric_limits<double>::denorm_min(), " 4.94065645841247E-0324"},
};

TEST(FormatDxfReal, WritesTwentyThreeCharacters) {
    for (const auto& c : kRealCases) {
        // Names the case in a failure of either check below.
        SCOPED_TRACE(c.text);
        const std::string text = FormatDxfReal(c.value);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(text.size(), 23u);
    }
}

TEST(FormatDxfReal, RefusesInfinityAndNaN) {
    EXPECT_THROW(FormatDxfReal(std::numeric_limits<double>::infinity()), std::domain_error);
    EXPECT_THROW(FormatDxfReal(-std::numeric_limits<double>::infinity()), std::domain_error);
    EXPECT_THROW(FormatDxfReal(std::nan("")), std::domain_error);
}

// DXF puts group codes and values on lines of their own. The inner += returns text itself, so the
// line end lands right after the line; the last line gets one too.
std::string CrLfLines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) (text += line) += "\r\n";
    return text;
}

class DxfWriterTest : public TempFolderTest {};

TEST_F(DxfWriterTest, WritesEntitiesWithCurrentLayerAndColor) {
    const std::string path = Path("w.dxf");
    {
        mDxf dxf;
        // Layer "0" and colour 256, which means "by layer" in DXF, hold until the caller sets
        // others, as the first POINT below shows.
        EXPECT_EQ(dxf.Layer, "0");
        EXPECT_EQ(dxf.Color, 256);
        dxf.BeginFile(path);
        dxf.AddPoint(1, -2, 3);
        dxf.Layer = "Lbl";
        dxf.Color = -1;
        // rotation 45 goes to group 50, height 2.5 to group 40
        dxf.AddText("A b,c", 4, 5, 45.0, 2.5);
        // Empty text and zeros still write every group; the value of group 1 is then an empty
        // line.
        dxf.AddText("", 0, 0, 0, 0);
        dxf.EndFile();
    }
    // A TEXT has group 7 between layer and colour, which a POINT lacks. AddText takes no z, so its
    // group 30 is zero.
    EXPECT_EQ(ReadBytes(path), CrLfLines({"0",  "SECTION",
                                          "2",  "ENTITIES",
                                          "0",  "POINT",
                                          "8",  "0",
                                          "62", "256",
                                          "10", " 1.00000000000000E+0000",
                                          "20", "-2.00000000000000E+0000",
                                          "30", " 3.00000000000000E+0000",
                                          "0",  "TEXT",
                                          "8",  "Lbl",
                                          "7",  "FARSI",
                                          "62", "-1",
                                          "10", " 4.00000000000000E+0000",
                                          "20", " 5.00000000000000E+0000",
                                          "30", " 0.00000000000000E+0000",
                                          "1",  "A b,c",
                                          "40", " 2.50000000000000E+0000",
                                          "50", " 4.50000000000000E+0001",
                                          "0",  "TEXT",
                                          "8",  "Lbl",
                                          "7",  "FARSI",
                                          "62", "-1",
                                          "10", " 0.00000000000000E+0000",
                                          "20", " 0.00000000000000E+0000",
                                          "30", " 0.00000000000000E+0000",
                                          "1",  "",
                                          "40", " 0.00000000000000E+0000",
                                          "50", " 0.00000000000000E+0000",
                                          "0",  "ENDSEC",
                                          "0",  "EOF"}));
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"w.dxf"});
}

// The writer keeps lines it wrote before (an entity's first lines, the last
// real of each group): every change of layer, colour, value or sign must show.
// Checked against the lines written out here one by one, over more than a
// MiB of output.
TEST_F(DxfWriterTest, EveryChangeOfLayerColorAndValueShows) {
    // "Lb" is the start of "Lbl", and one name is empty: a comparison of kept lines by prefix
    // alone would miss these changes.
    const char* const layers[] = {"Lbl", "Lb", "Lbl", "", "Point"};
    // Each colour lasts for three entities, and the repeated 7 makes that six, so lines that stay
    // the same are tested as well as changes.
    const std::int32_t colors[] = {7, 7, -1, 256};
    // 0.0 and -0.0 compare equal but print differently, so == can't decide whether a kept line
    // still fits. The last two values differ so little that both print the same 15 digits.
    const double values[] = {0.0, -0.0, 0.0, 1.5, 1.5, -1.5, 2.0, 29654.576, 29654.576000000003};
    // Uses the writer's own number format: its digits are checked by the table above, while this
    // test is about which value lands in which group.
    auto real = [](const char* code, double value) {
        return std::string(code) + "\r\n" + FormatDxfReal(value) + "\r\n";
    };
    std::string expected = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    const std::string path = Path("changes.dxf");
    mDxf dxf;
    dxf.BeginFile(path);
    for (std::size_t i = 0; i < 30000; ++i) {
        dxf.Layer = layers[i % 5];
        dxf.Color = colors[i / 3 % 4];
        // The three indexes move apart, c changing only at every second entity, so a group
        // sometimes repeats its last value while its neighbours change.
        const double a = values[i % 9], b = values[(i + 4) % 9], c = values[i / 2 % 9];
        const std::string head = "8\r\n" + dxf.Layer + "\r\n";
        const std::string color = "62\r\n" + std::to_string(dxf.Color) + "\r\n";
        if (i % 4 == 0) {
            dxf.AddPoint(a, b, c);
            expected +=
                "0\r\nPOINT\r\n" + head + color + real("10", a) + real("20", b) + real("30", c);
        } else {
            // Here b is both the y and the height, and c the rotation, so groups 20 and 40 show
            // the same value and 50 shows c.
            dxf.AddText("T" + std::to_string(i), a, b, c, b);
            expected += "0\r\nTEXT\r\n" + head + "7\r\nFARSI\r\n" + color + real("10", a) +
                        real("20", b) + real("30", 0.0) + "1\r\nT" + std::to_string(i) + "\r\n" +
                        real("40", b) + real("50", c);
        }
    }
    dxf.EndFile();
    expected += "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    // Guards the test itself: with fewer or shorter entities it would no longer reach the size it
    // is meant to cover.
    ASSERT_GT(expected.size(), std::size_t(1) << 20);
    // Compared inside EXPECT_TRUE so that a mismatch doesn't print both texts in full.
    EXPECT_TRUE(ReadBytes(path) == expected);
}

TEST_F(DxfWriterTest, UnfinishedFileLeavesEarlierFileAndNoTemporary) {
    const std::string path = Path("old.dxf");
    WriteBytes(path, "earlier drawing");
    {
        mDxf dxf;
        dxf.BeginFile(path);
        // A point takes 112 bytes here, so about 11 MB are written before the writer is destroyed
        // without EndFile.
        for (int i = 0; i < 100000; ++i) dxf.AddPoint(i, i, i);  // past the write buffer
    }
    EXPECT_EQ(ReadBytes(path), "earlier drawing");
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"old.dxf"});
}

TEST_F(DxfWriterTest, NonFiniteValueDiscardsTheFile) {
    const std::string path = Path("inf.dxf");
    {
        mDxf dxf;
        dxf.BeginFile(path);
        // A good point first, so that there is a begun drawing to discard.
        dxf.AddPoint(1, 2, 3);
        EXPECT_THROW(dxf.AddPoint(1, std::numeric_limits<double>::infinity(), 3),
                     std::domain_error);
    }
    // The exception is caught inside the block, so the writer's destructor runs normally, and no
    // file may remain after it.
    EXPECT_TRUE(FolderEntries(m_folder).empty());
}

TEST_F(DxfWriterTest, EntityOutsideBeginAndEndIsRefused) {
    mDxf dxf;
    EXPECT_THROW(dxf.AddPoint(1, 2, 3), std::logic_error);
    dxf.BeginFile(Path("a.dxf"));
    // The refused call must not disturb the drawing already begun: EndFile still completes a.dxf,
    // and b.dxf never appears.
    EXPECT_THROW(dxf.BeginFile(Path("b.dxf")), std::logic_error);
    dxf.EndFile();
    // EndFile returns the writer to its state before BeginFile, so entities and a second EndFile
    // are refused again.
    EXPECT_THROW(dxf.AddText("x", 1, 2, 0, 2), std::logic_error);
    EXPECT_THROW(dxf.EndFile(), std::logic_error);
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"a.dxf"});
}

TEST_F(DxfWriterTest, FileInMissingFolderIsAFileError) {
    mDxf dxf;
    const std::string path = Path("missing/a.dxf");
    try {
        // The error must come from BeginFile, before any entity is added, and its message must
        // name the path.
        dxf.BeginFile(path);
        FAIL() << "no FileError";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

}  // namespace
