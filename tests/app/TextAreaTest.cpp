// The text areas' bytes and line breaks, on real widgets.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "PortNames.h"
#include "TextArea.h"

namespace {

// Puts text into a ByteTextArea by the ways it can come in (received chunks, whole lines, raw
// bytes, keys, paste) and checks through AreaBytes which bytes would be saved, along with the
// paragraph, line and point counts and the undo steps. A break that arrived as bytes must come
// back as those bytes, while one made by a key, a paste or the line functions becomes CR LF. The
// fixture holds a fresh area for each test, but the code page is set outside the area, so SetUp
// puts it back to 1252. The port listing at the end stands apart and runs on a made-up device
// folder.
class TextAreaTest : public ::testing::Test {
  protected:
    // A Qt widget needs the application object first, and the fixture's member is one, so this
    // runs before any fixture is built.
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override { SetAreaCodePage(1252); }
    ByteTextArea area;
    // Both phrases end up in the message of UnsavableText, where the failure test below looks for
    // them.
    std::string Bytes() { return AreaBytes(area, "received lines", "saved"); }
};

struct ChunkCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> chunks;
    std::string whole;
    int lines;  // paragraphs the area shows
};

void PrintTo(const ChunkCase& row, std::ostream* out) { *out << row.name; }

class ReceivedChunks : public TextAreaTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(ReceivedChunks, ComeBackAsTheAreasWholeText) {
    const ChunkCase& row = GetParam();
    // One appender takes all chunks of a row, because a CR ending one chunk and an LF starting the
    // next must make a single break.
    ChunkAppender appender(area);
    for (const std::string& chunk : row.chunks) appender.Append(chunk);
    EXPECT_EQ(Bytes(), row.whole);
    // One more than the number of breaks, as even an empty document has one block. "a\n\rb\n\r"
    // has four breaks and so five blocks; "a\r" then "\r\n" has two, CR and CR LF, and so three
    // blocks.
    EXPECT_EQ(area.document()->blockCount(), row.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, ReceivedChunks,
    ::testing::Values(ChunkCase{"nothing", {}, "", 1},
                      ChunkCase{"crlf", {"a\r\nb\r\n"}, "a\r\nb\r\n", 3},
                      ChunkCase{"last_line_open", {"a\r\nb"}, "a\r\nb", 2},
                      ChunkCase{"lf_only", {"a\nb\n"}, "a\nb\n", 3},
                      ChunkCase{"cr_only", {"a\rb\r"}, "a\rb\r", 3},
                      ChunkCase{"lf_cr_is_two_breaks", {"a\n\rb\n\r"}, "a\n\rb\n\r", 5},
                      ChunkCase{"mixed_no_final_break", {"A\r\nB\nC\rD"}, "A\r\nB\nC\rD", 4},
                      ChunkCase{"crlf_split_between_chunks", {"a\r", "\nb\r\n"}, "a\r\nb\r\n", 3},
                      ChunkCase{"cr_at_a_chunks_end_no_lf_after", {"a\r", "b"}, "a\rb", 2},
                      ChunkCase{"lf_alone_after_a_split_crlf", {"a\r", "\n", "\n"}, "a\r\n\n", 3},
                      ChunkCase{"cr_then_cr_lf_across_chunks", {"a\r", "\r\n"}, "a\r\r\n", 3},
                      ChunkCase{"chunks_join_without_a_break", {"ab", "cd"}, "abcd", 1},
                      ChunkCase{"just_a_line_break", {"\r\n"}, "\r\n", 2},
                      ChunkCase{"high_bytes",
                                {"\x02\x03\xA0\xE9\xFF\t x\r\n\x81\x8D"},
                                "\x02\x03\xA0\xE9\xFF\t x\r\n\x81\x8D",
                                2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextAreaTest, EveryByteButCrAndLfIsOneCharacterBothWaysInEveryCodePage) {
    std::string all;
    // Starting at 1 leaves NUL out too, so the string holds 253 bytes. CR and LF would split the
    // block that is expected to stay whole.
    for (int c = 1; c < 256; ++c)
        if (c != '\r' && c != '\n') all.push_back(static_cast<char>(c));
    for (const int page : {874, 1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258}) {
        SetAreaCodePage(page);
        area.clear();
        ChunkAppender(area).Append(all);
        EXPECT_EQ(area.document()->blockCount(), 1) << page;
        EXPECT_EQ(Bytes(), all) << page;
    }
}

TEST_F(TextAreaTest, ChunksGoToTheEndWhateverTheCaret) {
    area.setPlainText("first");
    QTextCursor cursor = area.textCursor();
    cursor.movePosition(QTextCursor::Start);
    // textCursor() gives a copy, so moving it does nothing to the widget until it is set back.
    area.setTextCursor(cursor);
    ChunkAppender(area).Append("-more");
    EXPECT_EQ(Bytes(), "first-more");
}

TEST_F(TextAreaTest, LinesSetOneAtATimeEachEndWithCrLf) {
    SetAreaLines(area, {"one", "two"});
    EXPECT_EQ(Bytes(), "one\r\ntwo\r\n");
    // An empty list replaces the old lines and leaves no bytes, not a lone CR LF.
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
    // An open last line such as "a" is closed before "b" goes in, while "a\n" gains no blank line.
    // Breaks from setPlainText carry no bytes of their own and are saved as CR LF.
    for (const auto& row : rows) {
        area.setPlainText(row.before);
        AppendAreaLines(area, {"b", "c"});
        EXPECT_EQ(Bytes(), row.after) << row.before;
    }
}

TEST_F(TextAreaTest, ACharacterWithoutAByteNamesItsLineAndItselfVisibly) {
    const struct {
        int page;
        const char16_t* third;  // the third line
        // A character that can be seen is quoted beside its code; one that would show nothing, or
        // disturb the text around it, is described in words instead.
        const char* name;
    } rows[] = {
        {1252, u"three \u0628", "'\u0628' (U+0628)"},
        {1256, u"three \u0416", "'\u0416' (U+0416)"},
        {1256, u"\u06F4", "'\u06F4' (U+06F4)"},  // Persian digit four
        {1252, u"three \u2028", "U+2028 (line separator)"},
        {1252, u"\u202E", "U+202E (right-to-left override)"},
        {1252, u"a\u200Bb", "U+200B (zero width space)"},
        {1251, u"\u2007", "U+2007 (figure space)"},
        {1252, u"e\u0301", "U+0301 (a combining mark)"},
        {1252, u"\uE000", "U+E000 (a private-use character)"},
        {1252, u"\U0001F600", "'\U0001F600' (U+1F600)"},
    };
    for (const auto& row : rows) {
        SetAreaCodePage(row.page);
        // setPlainText keeps U+2028 and U+2029 inside the line, as typing did.
        area.setPlainText(QStringLiteral("one\ntwo\n") + QString::fromUtf16(row.third) +
                          QStringLiteral("\nfour"));
        try {
            // Only the exception matters here; returning at all is the failure.
            Bytes();
            ADD_FAILURE() << "no failure for " << row.name;
        } catch (const UnsavableText& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("Line 3 of the received lines holds a character that cannot "
                                     "be saved: ") +
                          QString::fromUtf8(row.name));
        }
    }
}

// Enter, Shift+Enter and a pasted text, as the operator's keys and clipboard
// give them: every break they make is CR LF, wherever the caret stands, and
// the breaks that came with the text stay as they were.
TEST_F(TextAreaTest, TypedAndPastedBreaksAreCrLfAndTheOthersStay) {
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
        // sendEvent delivers at once and does not take the event over, so it can live on the stack
        // and no event loop is needed.
        QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&area, &event);
    };
    const auto caretAt = [&](int position) {
        QTextCursor cursor = area.textCursor();
        // Every break counts as one position, CR LF included: in "ab\ncd\re" the LF is at 2 and c
        // at 3, so 4 lies between c and d.
        cursor.setPosition(position);
        area.setTextCursor(cursor);
    };
    SetAreaBytes(area, "ab\ncd\re");
    caretAt(4);  // c|d, in a line that came after an LF
    press(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(Bytes(), "ab\nc\r\nd\re");
    caretAt(3);  // at the start of that line
    // QPlainTextEdit by itself answers Shift+Enter with U+2028 inside the paragraph; here it must
    // save as CR LF, just like Enter.
    press(Qt::Key_Return, Qt::ShiftModifier, "\r");
    EXPECT_EQ(Bytes(), "ab\n\r\nc\r\nd\re");
    // The caret is left after the new break, so x lands in front of c and the keypad's Enter then
    // parts the two.
    press(Qt::Key_X, Qt::NoModifier, "x");
    press(Qt::Key_Enter, Qt::KeypadModifier, "\r");
    EXPECT_EQ(Bytes(), "ab\n\r\nx\r\nc\r\nd\re");

    SetAreaBytes(area, "ab\ncd");
    caretAt(1);
    // Five kinds of break in one text, each to become CR LF, while the area's own LF before "cd"
    // stays.
    QApplication::clipboard()->setText(QString::fromUtf16(u"1\u20282\u20293\r4\n5\r\n6"));
    area.paste();
    EXPECT_EQ(Bytes(), "a1\r\n2\r\n3\r\n4\r\n5\r\n6b\ncd");

    // Deleting a break takes its own bytes with it; undo brings them back.
    SetAreaBytes(area, "a\rb\nc\r\nd");
    caretAt(3);  // b|, before the LF
    press(Qt::Key_Delete, Qt::NoModifier, QString());
    EXPECT_EQ(Bytes(), "a\rbc\r\nd");
    caretAt(2);  // |b, after the CR
    press(Qt::Key_Backspace, Qt::NoModifier, QString());
    EXPECT_EQ(Bytes(), "abc\r\nd");
    // The two deletions are separate undo steps, so two undos restore both breaks with their
    // bytes, and the single redo below repeats only the first deletion.
    area.undo();
    area.undo();
    EXPECT_EQ(Bytes(), "a\rb\nc\r\nd");
    area.redo();
    EXPECT_EQ(Bytes(), "a\rbc\r\nd");
}

// What the clipboard gives on X once the program that filled it has gone.
TEST_F(TextAreaTest, PastingAnEmptyClipboardChangesNothing) {
    // insertFromMimeData is protected in QPlainTextEdit; the using line lets the test call it
    // directly with data that has no format at all.
    struct Probe : ByteTextArea {
        using ByteTextArea::insertFromMimeData;
    } probe;
    SetAreaBytes(probe, "kept\n");
    const QMimeData nothing;
    probe.insertFromMimeData(&nothing);
    EXPECT_EQ(AreaBytes(probe, "received lines", "saved"), "kept\n");
}

TEST_F(TextAreaTest, AReceiveIsOneUndoStepAfterTheOperatorsOwnEdits) {
    area.setPlainText("typed");
    QTextCursor cursor = area.textCursor();
    cursor.movePosition(QTextCursor::End);
    area.setTextCursor(cursor);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(&area, &key);
    ChunkAppender appender(area);
    // The chunks join to "\n1\r\n2\n3\r", with the first CR LF split between two of them. A single
    // undo must take all three away and leave the typed x.
    for (const char* chunk : {"\n1\r", "\n2\n", "3\r"}) appender.Append(chunk);
    EXPECT_EQ(Bytes(), "typedx\n1\r\n2\n3\r");
    area.undo();
    EXPECT_EQ(Bytes(), "typedx");
    area.undo();
    EXPECT_EQ(Bytes(), "typed");
    area.redo();
    area.redo();
    EXPECT_EQ(Bytes(), "typedx\n1\r\n2\n3\r");
}

TEST_F(TextAreaTest, LinesAndPointsAreCountedAsTheyChange) {
    const std::string sdr =
        "08TP             N5229654.576       30806.140       178.436         T               ";
    // An empty area has one block but counts as no lines.
    EXPECT_EQ(CountAreaPoints(area, InstrumentKind::Sokkia, '.').lines, 0u);
    ChunkAppender(area).Append("00NMSDR33\r\n" + sdr + "\n" + sdr + "\r");
    AreaCount count = CountAreaPoints(area, InstrumentKind::Sokkia, '.');
    // The empty block after the final CR is not counted, and the 00NM header is a line but no
    // point.
    EXPECT_EQ(count.lines, 3u);
    EXPECT_EQ(count.points, 2u);
    EXPECT_EQ(CountAreaPoints(area, InstrumentKind::PentaxCsv, '.').points, 0u);
    // Spoil the first point's X: the count follows the edit.
    QTextCursor cursor(area.document()->findBlockByNumber(1));
    // The name field ends at column 20, where X begins, so 21 steps put the x after its first
    // digit: "2x9654.576" is no number.
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 21);
    cursor.insertText("x");
    count = CountAreaPoints(area, InstrumentKind::Sokkia, '.');
    EXPECT_EQ(count.points, 1u);
    area.undo();
    EXPECT_EQ(CountAreaPoints(area, InstrumentKind::Sokkia, '.').points, 2u);
    // A point whose line comes in two chunks counts once it is whole.
    ChunkAppender appender(area);
    // The first 30 characters reach just past X, so the line is still without Y and Z.
    appender.Append(sdr.substr(0, 30));
    EXPECT_EQ(CountAreaPoints(area, InstrumentKind::Sokkia, '.').points, 2u);
    appender.Append(sdr.substr(30) + "\r");
    // This LF completes the CR of the chunk before; taken as a break of its own it would make five
    // lines, not four.
    appender.Append("\n");
    count = CountAreaPoints(area, InstrumentKind::Sokkia, '.');
    EXPECT_EQ(count.lines, 4u);
    EXPECT_EQ(count.points, 3u);
    // After the last break, this line.
    area.appendPlainText("P1 1 2 3");
    count = CountAreaPoints(area, InstrumentKind::Leica, '.');
    // appendPlainText opens a new paragraph, so the empty one after the last break now counts too:
    // four lines, the blank one and P1. Read as Leica, only P1 is a point.
    EXPECT_EQ(count.lines, 6u);
    EXPECT_EQ(count.points, 1u);
}

#ifndef _WIN32
TEST(PortNamesTest, AdaptersByIdFirstThenTheOtherUsbAndAcmDevices) {
    TempDir dev;
    namespace fs = std::filesystem;
    fs::create_directories(dev.path() / "serial" / "by-id");
    for (const char* name :
         {"ttyUSB0", "ttyUSB1", "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "tty1"})
        std::ofstream(dev / name).put('x');
    // The link's target is resolved from by-id itself, so two steps up lead to the device folder.
    fs::create_symlink("../../ttyUSB1", dev.path() / "serial" / "by-id" / "usb-FTDI_FT232R-if00");
    // ttyUSB1 is listed only under its by-id name, not twice. The rest go by number, 2 before 10,
    // with ttyUSB ahead of ttyACM, and ttyS0 and tty1 are left out.
    const std::vector<std::string> expected = {
        dev / "serial/by-id/usb-FTDI_FT232R-if00",
        dev / "ttyUSB0",
        dev / "ttyUSB2",
        dev / "ttyUSB10",
        dev / "ttyACM0",
    };
    EXPECT_EQ(ListSerialDevices(dev.path().string()), expected);
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ListSerialDevices((dev.path() / "missing").string()).empty());
}

#endif

}  // namespace
