// The text areas' bytes and line breaks, on real widgets.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QPlainTextEdit>
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "PortNames.h"
#include "TextArea.h"

namespace {

class TextAreaTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    QPlainTextEdit area;
    std::string Bytes() { return AreaBytes(area, "received lines", "saved"); }
};

TEST_F(TextAreaTest, ReceivedChunksComeBackAsTheAreasWholeText) {
    const struct {
        const char* name;
        std::vector<std::string> chunks;
        std::string whole;
    } rows[] = {
        {"nothing", {}, ""},
        {"lines ending in CR LF", {"a\r\nb\r\n"}, "a\r\nb\r\n"},
        {"last line open", {"a\r\nb"}, "a\r\nb"},
        {"CR LF split between chunks", {"a\r", "\nb\r\n"}, "a\r\nb\r\n"},
        {"CR at one chunk's end, no LF after", {"a\r", "b"}, "a\r\nb"},
        {"LF alone after a split CR LF", {"a\r", "\n", "\n"}, "a\r\n\r\n"},
        {"lone CR and lone LF", {"a\rb\nc"}, "a\r\nb\r\nc"},
        {"chunks join without a break", {"ab", "cd"}, "abcd"},
        {"just a line break", {"\r\n"}, "\r\n"},
        {"8-bit bytes", {"\x02\x03\xA0\xE9\xFF\t x\r\n"}, "\x02\x03\xA0\xE9\xFF\t x\r\n"},
    };
    for (const auto& row : rows) {
        area.clear();
        ChunkAppender appender(area);
        for (const std::string& chunk : row.chunks) appender.Append(chunk);
        EXPECT_EQ(Bytes(), row.whole) << row.name;
    }
}

TEST_F(TextAreaTest, EveryByteButCrAndLfIsOneCharacterBothWays) {
    std::string all;
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n') all.push_back(static_cast<char>(c));
    ChunkAppender(area).Append(all);
    EXPECT_EQ(area.document()->blockCount(), 1);
    EXPECT_EQ(Bytes(), all);
}

TEST_F(TextAreaTest, ChunksGoToTheEndWhateverTheCaret) {
    area.setPlainText("first");
    QTextCursor cursor = area.textCursor();
    cursor.movePosition(QTextCursor::Start);
    area.setTextCursor(cursor);
    ChunkAppender(area).Append("-more");
    EXPECT_EQ(Bytes(), "first-more");
}

TEST_F(TextAreaTest, LinesSetOneAtATimeEachEndWithCrLf) {
    SetAreaLines(area, {"one", "two"});
    EXPECT_EQ(Bytes(), "one\r\ntwo\r\n");
    SetAreaLines(area, {});
    EXPECT_EQ(Bytes(), "");
}

TEST_F(TextAreaTest, AppendedLinesStartOnANewLine) {
    const struct {
        const char* before;
        std::string after;
    } rows[] = {
        {"", "b\r\nc\r\n"},
        {"a", "a\r\nb\r\nc\r\n"},
        {"a\n", "a\r\nb\r\nc\r\n"},
    };
    for (const auto& row : rows) {
        area.setPlainText(row.before);
        AppendAreaLines(area, {"b", "c"});
        EXPECT_EQ(Bytes(), row.after) << row.before;
    }
}

TEST_F(TextAreaTest, ACharacterWithoutAn8BitCodeNamesItsLine) {
    area.setPlainText(QString::fromUtf8("one\ntwo\nthree \xE2\x82\xAC\nfour"));
    try {
        Bytes();
        FAIL() << "no failure";
    } catch (const UnsavableText& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QString::fromUtf8("Line 3 of the received lines holds a character that cannot "
                                    "be saved: '\xE2\x82\xAC' (U+20AC)"));
    }
}

#ifndef _WIN32
TEST(PortNamesTest, AdaptersByIdFirstThenTheOtherUsbAndAcmDevices) {
    TempDir dev;
    namespace fs = std::filesystem;
    fs::create_directories(dev.path() / "serial" / "by-id");
    for (const char* name :
         {"ttyUSB0", "ttyUSB1", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "tty1"})
        std::ofstream(dev / name).put('x');
    fs::create_symlink("../../ttyUSB1", dev.path() / "serial" / "by-id" / "usb-FTDI_FT232R-if00");
    const std::vector<std::string> expected = {
        dev / "serial/by-id/usb-FTDI_FT232R-if00",
        dev / "ttyUSB0",
        dev / "ttyUSB2",
        dev / "ttyUSB10",
        dev / "ttyACM0",
    };
    EXPECT_EQ(ListSerialDevices(dev.path().string()), expected);
    EXPECT_TRUE(ListSerialDevices((dev.path() / "missing").string()).empty());
}

#endif

}  // namespace
