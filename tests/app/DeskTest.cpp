// The window as a surveyor meets it at the desk: a dump received through the
// real window from the simulated instrument comes back byte for byte, letters
// show in the locale's code page, no file is replaced without a question, the
// status line says what a save would write, and the window keeps every
// control whole.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QComboBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTextBlock>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "AppTestSupport.h"
#include "CodePage.h"
#include "InstrumentSim.h"
#include "NumberText.h"
#include "PointList.h"
#include "RadioGroup.h"
#include "TextArea.h"
#include "UFTotalLink.h"
#include "UFmain.h"
#include "UFrAdvert.h"

namespace {

const std::string kSdrPoint =
    "08TP             N5229654.576       30806.140       178.436         T               ";

// Receives `dump` from the simulated instrument through the "Start" button.
void ReceiveThroughTheWindow(TFTotalLink* link, const std::string& dump) {
    InstrumentSim sim;
    sim.NoSoftwareFlow();  // XON and XOFF in a dump are data
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    link->ETimeOut->setText("1");
    Player player(sim, dump);
    link->Button1Click();
}

void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

// ---- the raw file is the bytes that came -----------------------------------

struct DumpCase {
    const char* name;
    std::string dump;
};
void PrintTo(const DumpCase& row, std::ostream* out) { *out << row.name; }

std::string EveryByteButNul() {
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int c = 1; c < 256; ++c) bytes.push_back(static_cast<char>(c));
    return bytes;
}

class RawDump : public WindowFixture, public ::testing::WithParamInterface<DumpCase> {
  protected:
    TempDir dir;
};

TEST_P(RawDump, ReceivedThroughTheWindowSavesByteForByte) {
    const std::string& dump = GetParam().dump;
    ReceiveThroughTheWindow(link, dump);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "Port Available");
    dialogs.answers.push_back(QString::fromStdString(dir / "raw.txt"));
    link->Button2Click();
    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_EQ(ReadBytes(dir / "raw.txt"), dump);
}

INSTANTIATE_TEST_SUITE_P(
    Dumps, RawDump,
    ::testing::Values(DumpCase{"lf", "00NMSDR33\n" + kSdrPoint + "\n" + kSdrPoint + "\n"},
                      DumpCase{"cr", "00NMSDR33\r" + kSdrPoint + "\r" + kSdrPoint + "\r"},
                      DumpCase{"lf_cr", "00NMSDR33\n\r" + kSdrPoint + "\n\r" + kSdrPoint + "\n\r"},
                      DumpCase{"mixed_no_final_break",
                               "A\r\nB\nC\rD\n\r\r\n\n" + kSdrPoint + "\r" + kSdrPoint},
                      DumpCase{"high_bytes", EveryByteButNul()}),
    [](const auto& info) { return std::string(info.param.name); });

class DeskTest : public WindowFixture {
  protected:
    QString Status() const { return link->statusLine->text(); }
    bool StatusBecomes(const QString& expected) {
        return WaitUntil([&] { return Status() == expected; });
    }

    TempDir dir;
};

TEST_F(DeskTest, UndoTakesBackAReceiveThenTheEditsBeforeIt) {
    link->Memo1->setFocus();
    Type(link->Memo1, "typed");
    ReceiveThroughTheWindow(link, "\r\n" + kSdrPoint + "\n");
    EXPECT_EQ(Bytes(link->Memo1), "typed\r\n" + kSdrPoint + "\n");
    link->Memo1->undo();
    EXPECT_EQ(Bytes(link->Memo1), "typed");
    link->Memo1->undo();
    EXPECT_EQ(Bytes(link->Memo1), "");
    link->Memo1->redo();
    link->Memo1->redo();
    EXPECT_EQ(Bytes(link->Memo1), "typed\r\n" + kSdrPoint + "\n");
}

// The frame carries the texts as the areas hold them: breaks typed with Enter
// or Shift+Enter are CR LF, and the lines' own breaks go out as they are.
TEST_F(DeskTest, SendsTheBreaksTheAreasHold) {
    InstrumentSim sim;
    LineRecorder recorder(sim.LineFd());
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    link->ETimeOut->setText("2");
    link->mStarter->clear();
    link->mStarter->setFocus();
    Type(link->mStarter, "HEAD");
    QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, "\r");
    QApplication::sendEvent(link->mStarter, &shiftEnter);
    Type(link->mStarter, "X");
    SetAreaBytes(*link->Memo2, "L1\nL2\rL3");
    link->mEnder->clear();
    link->Button7Click();
    EXPECT_TRUE(boxes.errors.empty());
    const std::string body = "HEAD\r\nXL1\nL2\rL3";
    const std::string frame = body + "\x03" + std::to_string(body.size()) + "\n\r";
    EXPECT_EQ(recorder.WaitForBytes(frame.size()), frame);
}

// ---- the user's own code page -------------------------------------------------

struct LetterCase {
    const char* locale;
    int codePage;
    std::string bytes;
    std::u16string letters;
};
void PrintTo(const LetterCase& row, std::ostream* out) { *out << row.locale; }

// A window built under a locale made for the test with localedef.
class LocaleWindow : public WindowFixture, public ::testing::WithParamInterface<LetterCase> {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        m_dir = std::filesystem::temp_directory_path() /
                ("quorvane-desk-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        for (const char* name : {"LC_ALL", "LOCPATH"}) unsetenv(name);
        std::filesystem::remove_all(m_dir);
        SetAreaCodePage(1252);
    }
    bool UseLocale(const std::string& name) {
        const std::string command = "localedef -c -i " + name + " -f UTF-8 " +
                                    (m_dir / (name + ".UTF-8")).string() + " >/dev/null 2>&1";
        std::system(command.c_str());
        if (!std::filesystem::exists(m_dir / (name + ".UTF-8"))) return false;
        setenv("LOCPATH", m_dir.c_str(), 1);
        setenv("LC_ALL", (name + ".UTF-8").c_str(), 1);
        return true;
    }

    std::filesystem::path m_dir;
    TempDir dir;
};

TEST_P(LocaleWindow, ShowsReceivedLettersAndSavesTypedOnesAsTheirBytes) {
    const LetterCase& row = GetParam();
    if (!UseLocale(row.locale)) GTEST_SKIP() << "localedef cannot build " << row.locale;
    TFQuorvane localWindow;
    TFTotalLink* panel = localWindow.FTotalLink1;
    panel->SetFileDialogs(&dialogs);
    panel->SetMessageBoxes(&boxes);
    EXPECT_EQ(AreaCodePage().Number(), row.codePage);

    ReceiveThroughTheWindow(panel, row.bytes + "\r\n");
    EXPECT_EQ(panel->Memo1->document()->firstBlock().text(),
              QString::fromStdU16String(row.letters));

    // The letters typed as a point's code are saved as the same bytes.
    panel->Memo1->clear();
    panel->Memo1->setFocus();
    Type(panel->Memo1, QStringLiteral("P1 1 2 3 ") + QString::fromStdU16String(row.letters));
    panel->RadioGrInstrument->Button(3)->click();  // "Leica": name X Y Z code
    dialogs.answers.push_back(QString::fromStdString(dir / "points.txt"));
    panel->Button3Click();
    ASSERT_TRUE(boxes.errors.empty()) << boxes.errors.front().toStdString();
    const char s = LocaleDecimalSeparator();
    const std::string expected =
        std::string("P1,1") + s + "000,2" + s + "000,3" + s + "000," + row.bytes + ",\r\n";
    EXPECT_EQ(ReadBytes(dir / "points.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleWindow,
    ::testing::Values(LetterCase{"fa_IR", 1256, "\xCF\xD1\xCE\xCA", u"\u062F\u0631\u062E\u062A"},
                      LetterCase{"ru_RU", 1251, "\xE4\xE5\xF0\xE5\xE2\xEE",
                                 u"\u0434\u0435\u0440\u0435\u0432\u043E"},
                      LetterCase{"fr_FR", 1252, "\xE9t\xE9 \x80", u"\u00E9t\u00E9 \u20AC"}),
    [](const auto& info) { return std::string(info.param.locale); });

TEST_F(DeskTest, ALetterOutsideTheCodePageStopsTheSaveAndNamesIt) {
    // Persian yeh has no byte in 1252, and a Shift+Enter no longer makes an
    // invisible line separator.
    link->Memo1->setFocus();
    Type(link->Memo1, QStringLiteral("P1 1 2 3"));
    QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, "\r");
    QApplication::sendEvent(link->Memo1, &shiftEnter);
    Type(link->Memo1, QString::fromUtf16(u"P2 1 2 3 \u06CC"));
    EXPECT_EQ(link->Memo1->document()->blockCount(), 2);
    dialogs.answers.push_back(QString::fromStdString(dir / "points.txt"));
    link->Button3Click();
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(boxes.errors[0],
              QString::fromUtf16(u"Line 2 of the received lines holds a character that cannot be "
                                 u"saved: '\u06CC' (U+06CC)"));
    EXPECT_FALSE(std::filesystem::exists(dir / "points.txt"));
}

// ---- no file is replaced without asking ----------------------------------------

// The panel's real save dialog, driven as an operator would: it asks before an
// existing file is replaced, and a No leaves the file as it was.
TEST_F(DeskTest, TheSaveDialogAsksBeforeItReplacesAFile) {
    link->SetFileDialogs(nullptr);
    link->SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    ChunkAppender(*link->Memo1).Append(kSdrPoint + "\r\n");
    const std::string target = dir / "points.txt";
    { std::ofstream(target) << "a day's coordinates"; }
    std::vector<QString> questions;
    bool replace = false;
    bool chosen = false;
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            questions.push_back(box->text());
            box->button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
            return;
        }
        if (!link->SaveDialog1->isVisible()) return;
        if (chosen) {
            // After a No the dialog stays, for another name or a cancel.
            link->SaveDialog1->reject();
            return;
        }
        link->SaveDialog1->findChild<QLineEdit*>("fileNameEdit")
            ->setText(QString::fromStdString(target));
        chosen = true;
        // The question runs its own event loop: accept from outside this tick.
        QTimer::singleShot(0, link->SaveDialog1,
                           [&] { static_cast<QDialog*>(link->SaveDialog1)->accept(); });
    });
    operatorHand.start(10);
    link->Button3Click();
    EXPECT_EQ(ReadBytes(target), "a day's coordinates");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].contains("points.txt")) << questions[0].toStdString();

    replace = true;
    chosen = false;
    link->Button3Click();
    operatorHand.stop();
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(ReadBytes(target), "N52,29654.576,30806.140,178.436,T,\r\n");
    EXPECT_TRUE(boxes.errors.empty());
}

TEST(SaveNameTest, TakesTheExtensionOfTheCommand) {
    const struct {
        const char* last;
        const char* suffix;
        const char* offered;
    } rows[] = {
        {"/d/points.txt", "dxf", "/d/points.dxf"}, {"/d/points.dxf", "txt", "/d/points.txt"},
        {"/d/points", "dxf", "/d/points.dxf"},     {"/d/a.b.txt", "dxf", "/d/a.b.dxf"},
        {"/d/points.txt", "txt", "/d/points.txt"}, {"/d.x/points", "txt", "/d.x/points.txt"},
        {"/d/.hidden", "txt", "/d/.hidden.txt"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(WithSuffix(row.last, row.suffix), row.offered) << row.last;
}

// ---- the status line -------------------------------------------------------------

// A dump of observations: the status says what came from them and names the
// first observation not computed, as lines arrive and as they are edited.
TEST_F(DeskTest, StatusLineSaysWhatCameFromObservations) {
    link->RadioGrInstrument->Button(3)->click();
    ChunkAppender(*link->Memo1).Append(Fixture("records-gsi-observations.txt"));
    // The two stations with coordinates are points of the file too.
    EXPECT_TRUE(StatusBecomes("14 lines, 11 points (Leica: 3 coordinates, 8 from observations)"))
        << Status().toStdString();
    ChunkAppender(*link->Memo1).Append("110099+00000099 21.102+10000000 22.102+10000000 \r\n");
    EXPECT_TRUE(
        StatusBecomes("15 lines, 11 points (Leica: 3 coordinates, 8 from observations); "
                      "1 observation not computed (line 15: no distance)"))
        << Status().toStdString();
    // The first line's station words gone: its observations stand at 0, 0, 0.
    QTextCursor cursor(link->Memo1->document()->findBlockByNumber(0));
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.removeSelectedText();
    cursor.deleteChar();
    EXPECT_TRUE(
        StatusBecomes("14 lines, 10 points, 6 from observations of a station without "
                      "coordinates (0, 0, 0) (Leica: 2 coordinates, 8 from observations); "
                      "1 observation not computed (line 14: no distance)"))
        << Status().toStdString();
}

TEST_F(DeskTest, StatusLineSaysWhatACoordinateFileWouldHold) {
    EXPECT_TRUE(StatusBecomes("0 lines, 0 points (Sokkia)")) << Status().toStdString();
    // Five lines, two of them points (the file the window writes has two lines).
    ChunkAppender(*link->Memo1).Append(Fixture("app-received.txt"));
    EXPECT_TRUE(StatusBecomes("5 lines, 2 points (Sokkia)")) << Status().toStdString();

    // The wrong instrument says so before anyone saves an empty file.
    link->RadioGrInstrument->Button(2)->click();
    EXPECT_TRUE(StatusBecomes("5 lines, 0 points (Zeiss R4); read as Sokkia: 2 points"))
        << Status().toStdString();
    link->RadioGrInstrument->Button(0)->click();
    EXPECT_TRUE(StatusBecomes("5 lines, 2 points (Sokkia)")) << Status().toStdString();

    // An edit that spoils a point, and one that removes a line.
    QTextCursor cursor(link->Memo1->document()->findBlockByNumber(2));
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 25);
    cursor.insertText("?");
    EXPECT_TRUE(StatusBecomes("5 lines, 1 point (Sokkia)")) << Status().toStdString();
    cursor.select(QTextCursor::BlockUnderCursor);
    cursor.removeSelectedText();
    EXPECT_TRUE(StatusBecomes("4 lines, 1 point (Sokkia)")) << Status().toStdString();

    // A receive: the count follows the lines as they arrive.
    ReceiveThroughTheWindow(link, kSdrPoint + "\r\n" + kSdrPoint + "\n");
    EXPECT_TRUE(StatusBecomes("6 lines, 3 points (Sokkia)")) << Status().toStdString();

    // The status line sits under the received lines, on their tab.
    window->show();
    QApplication::processEvents();
    EXPECT_TRUE(link->statusLine->isVisible());
    EXPECT_GE(link->statusLine->y(), link->Memo1->geometry().bottom());
    EXPECT_EQ(link->statusLine->parentWidget(), link->TabSheet1);
}

// A left click in the middle of `widget`.
void Click(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const QPointF global = widget->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Dumps of each instrument received under the wrong one: the status line
// names the instrument that reads them, and clicking it, or the button beside
// it, chooses that instrument.
TEST_F(DeskTest, StatusLineNamesTheInstrumentThatReadsTheLines) {
    const struct {
        const char* fixture;
        const char* before;
        const char* after;
        int kind;
        bool byButton;
    } rows[] = {
        // The GSI8 dump's last shot stood on no station words, the Nikon
        // dump's four on their stations' coordinate records.
        // Its last line has dashes for a coordinate.
        {"files-leica-gsi8.txt", "36 lines, 0 points (Sokkia); read as Leica: 31 points",
         "36 lines, 31 points, 1 from observations of a station without coordinates (0, 0, 0) "
         "(Leica: 30 coordinates, 1 from observations); 1 GSI line not read (line 36: dashes in "
         "word 81)",
         3, false},
        {"files-leica-gsi16.txt", "20 lines, 0 points (Sokkia); read as Leica: 20 points",
         "20 lines, 20 points (Leica)", 3, true},
        {"files-nikon-raw.txt", "37 lines, 0 points (Sokkia); read as Nikon RAW: 29 points",
         "37 lines, 29 points (Nikon RAW: 25 coordinates, 4 from observations)", 4, false},
    };
    window->show();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fixture);
        link->RadioGrInstrument->SetItemIndex(0);
        SetAreaBytes(*link->Memo1, Fixture(row.fixture));
        ASSERT_TRUE(StatusBecomes(row.before)) << Status().toStdString();
        ASSERT_TRUE(link->readAsButton->isVisible());
        EXPECT_EQ(link->readAsButton->text().toStdString(),
                  std::string("Read as ") + (row.kind == 3 ? "Leica" : "Nikon RAW"));
        if (row.byButton) {
            link->readAsButton->click();
        } else {
            Click(link->statusLine);
        }
        EXPECT_TRUE(StatusBecomes(row.after)) << Status().toStdString();
        EXPECT_EQ(link->RadioGrInstrument->ItemIndex(), row.kind);
        EXPECT_EQ(link->CurrentInstrument, row.kind);
        EXPECT_FALSE(link->readAsButton->isVisible());
        // A click on the status line now changes nothing.
        Click(link->statusLine);
        EXPECT_EQ(link->RadioGrInstrument->ItemIndex(), row.kind);
    }
}

// A code block's line edited in the middle of a GSI dump: the count, kept
// per line, equals a fresh count of the whole text.
TEST_F(DeskTest, StatusCountFollowsEditsOfLinesLaterLinesDependOn) {
    link->RadioGrInstrument->SetItemIndex(3);
    SetAreaBytes(*link->Memo1, Fixture("files-leica-gsi8.txt"));
    ASSERT_TRUE(StatusBecomes(
        "36 lines, 31 points, 1 from observations of a station without coordinates (0, 0, 0) "
        "(Leica: 30 coordinates, 1 from observations); 1 GSI line not read (line 36: dashes in "
        "word 81)"))
        << Status().toStdString();
    const struct {
        int line;
        const char* text;
        const char* status;
    } edits[] = {
        // the code block becomes a point
        {0, "P0 1 2 3 X",
         "36 lines, 32 points, 1 from observations of a station without coordinates (0, 0, 0) "
         "(Leica: 31 coordinates, 1 from observations); 1 GSI line not read (line 36: dashes in "
         "word 81)"},
        {0, "410001+0000WALL",
         "36 lines, 31 points, 1 from observations of a station without coordinates (0, 0, 0) "
         "(Leica: 30 coordinates, 1 from observations); 1 GSI line not read (line 36: dashes in "
         "word 81)"},
        {6, "",
         "36 lines, 30 points, 1 from observations of a station without coordinates (0, 0, 0) "
         "(Leica: 29 coordinates, 1 from observations); 1 GSI line not read (line 36: dashes in "
         "word 81)"},
        {6, "110006+00001005 81..00+00001000 82..00+00002000 83..00+00000300",
         "36 lines, 31 points, 1 from observations of a station without coordinates (0, 0, 0) "
         "(Leica: 30 coordinates, 1 from observations); 1 GSI line not read (line 36: dashes in "
         "word 81)"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.text);
        QTextCursor cursor(link->Memo1->document()->findBlockByNumber(edit.line));
        cursor.select(QTextCursor::LineUnderCursor);
        cursor.insertText(QString::fromLatin1(edit.text));
        EXPECT_TRUE(StatusBecomes(edit.status)) << Status().toStdString();
        const std::string bytes = Bytes(link->Memo1);
        EXPECT_EQ(CountAreaPoints(*link->Memo1, InstrumentKind::Leica, '.').points,
                  CountPoints(bytes, InstrumentKind::Leica, '.'));
    }
}

// GSI lines that give no point are counted and the first named, as lines
// arrive and as they are mended; free-form lines are no such lines.
TEST_F(DeskTest, StatusLineCountsGsiLinesNotRead) {
    link->RadioGrInstrument->SetItemIndex(3);
    ChunkAppender(*link->Memo1).Append(Fixture("records-gsi-not-read.txt"));
    EXPECT_TRUE(StatusBecomes(
        "8 lines, 5 points (Leica); 2 GSI lines not read (line 3: word 82 cut short)"))
        << Status().toStdString();
    // The word cut short mended.
    QTextCursor cursor(link->Memo1->document()->findBlockByNumber(2));
    cursor.select(QTextCursor::LineUnderCursor);
    cursor.insertText("110003+00000003 81..00+00001500 82..00+00002500 83..00+00000300");
    EXPECT_TRUE(
        StatusBecomes("8 lines, 6 points (Leica); 1 GSI line not read (line 5: dashes in word 83)"))
        << Status().toStdString();
    // A last line that arrives in two pieces: not read until it is whole.
    ChunkAppender(*link->Memo1)
        .Append("110009+00000009 81..00+00001000 82..00+00002000 83..00+000");
    EXPECT_TRUE(StatusBecomes(
        "9 lines, 6 points (Leica); 2 GSI lines not read (line 5: dashes in word 83)"))
        << Status().toStdString();
    ChunkAppender(*link->Memo1).Append("00300\r\n");
    const QString mended = QStringLiteral(
        "9 lines, 7 points (Leica); 1 GSI line not read (line 5: dashes in word 83)");
    EXPECT_TRUE(StatusBecomes(mended)) << Status().toStdString();
    // The count kept per line is the count of the whole text.
    EXPECT_EQ(
        "9 lines, " +
            PointsStatusText(TallyPoints(Bytes(link->Memo1), InstrumentKind::Leica, '.'), "Leica"),
        mended.toStdString());
    // Under another instrument the lines are not GSI lines.
    link->RadioGrInstrument->Button(0)->click();
    EXPECT_TRUE(StatusBecomes("9 lines, 0 points (Sokkia); read as Leica: 7 points"))
        << Status().toStdString();
    link->RadioGrInstrument->Button(3)->click();
    EXPECT_TRUE(StatusBecomes(mended)) << Status().toStdString();

    // Words longer than the smallest window is wide are shown whole, on
    // more lines, the received lines keeping room above them.
    SetAreaBytes(*link->Memo1,
                 Fixture("files-leica-gsi8.txt") + Fixture("records-gsi-not-read.txt"));
    window->show();
    window->resize(200, 150);
    ASSERT_TRUE(StatusBecomes(
        "44 lines, 36 points, 1 from observations of a station without coordinates (0, 0, 0) "
        "(Leica: 35 coordinates, 1 from observations); 3 GSI lines not read (line 36: dashes in "
        "word 81)"))
        << Status().toStdString();
    QApplication::processEvents();
    QLabel* status = link->statusLine;
    EXPECT_GT(status->fontMetrics().horizontalAdvance(status->text()), status->width());
    // The height the words need, wrapped at blanks to the label's width.
    const QRect room = status->contentsRect();
    const QRect needed = status->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000),
                                                            Qt::TextWordWrap, status->text());
    EXPECT_LE(needed.height(), room.height());
    EXPECT_GE(status->y(), link->Memo1->geometry().bottom());
    EXPECT_GT(link->Memo1->height(), 20);
}

// ---- the window never draws over its own controls ------------------------------

TEST_F(DeskTest, AtItsSmallestEveryControlIsWholeAndUncovered) {
    window->show();
    window->resize(200, 150);  // smaller than the window lets itself be
    QApplication::processEvents();
    EXPECT_EQ(window->minimumWidth(), 544);
    EXPECT_GE(window->width(), 544);
    const QRect advert(window->FrPelmarinAdv1->mapTo(window.get(), QPoint(0, 0)),
                       window->FrPelmarinAdv1->size());
    const QRect panel(link->Panel1->mapTo(window.get(), QPoint(0, 0)), link->Panel1->size());
    EXPECT_FALSE(panel.intersects(advert));
    int checked = 0;
    for (QWidget* control : link->Panel1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!control->isVisible()) continue;
        const QRect at(control->mapTo(window.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(panel.contains(at)) << control->metaObject()->className();
        EXPECT_FALSE(at.intersects(advert)) << control->metaObject()->className();
        ++checked;
    }
    EXPECT_GE(checked, 12);
    // The received lines and the status line keep some room too.
    EXPECT_GT(link->Memo1->height(), 20);
}

// The hint's button coming and going moves neither the status line nor the
// received lines, and a status longer than the tab is wide is cut there
// rather than widening the window over the advertisement panel.
TEST_F(DeskTest, StatusLineStaysPutWhenTheReadAsButtonComesAndGoes) {
    window->show();
    QApplication::processEvents();
    const QRect status = link->statusLine->geometry();
    const QRect lines = link->Memo1->geometry();
    const QRect panel = link->geometry();

    SetAreaBytes(*link->Memo1, Fixture("files-leica-gsi8.txt"));
    ASSERT_TRUE(StatusBecomes("36 lines, 0 points (Sokkia); read as Leica: 31 points"))
        << Status().toStdString();
    QApplication::processEvents();
    ASSERT_TRUE(link->readAsButton->isVisible());
    EXPECT_EQ(link->statusLine->geometry().topLeft(), status.topLeft());
    EXPECT_EQ(link->statusLine->height(), status.height());
    EXPECT_EQ(link->Memo1->geometry(), lines);

    link->readAsButton->click();
    ASSERT_TRUE(WaitUntil([&] { return !link->readAsButton->isVisible(); }));
    QApplication::processEvents();
    // Longer than the tab is wide: the words go on in a second line, which
    // the received lines make room for; the window stays as it was.
    QLabel* label = link->statusLine;
    ASSERT_GT(label->fontMetrics().horizontalAdvance(Status()), label->width());
    EXPECT_EQ(label->geometry().bottomLeft(), status.bottomLeft());
    EXPECT_EQ(label->width(), status.width());
    const QRect needed = label->fontMetrics().boundingRect(
        QRect(0, 0, label->contentsRect().width(), 10000), Qt::TextWordWrap, Status());
    EXPECT_LE(needed.height(), label->contentsRect().height());
    EXPECT_EQ(link->Memo1->geometry().topLeft(), lines.topLeft());
    EXPECT_EQ(link->Memo1->geometry().bottom(), label->geometry().top() - 1);
    EXPECT_EQ(link->geometry(), panel);
    EXPECT_LE(link->PageControl1->minimumSizeHint().width(), link->PageControl1->width());
    EXPECT_EQ(link->statusLine->toolTip(), Status());
}

// ---- received lines line up ----------------------------------------------------

TEST_F(DeskTest, TextAreasUseOneFixedPitchFontAndTheRestTheWindowsFont) {
    const QFont windowFont = TFQuorvane::WindowFont();
    const QFont areaFont = link->Memo1->font();
    for (QPlainTextEdit* area : {link->Memo1, link->mStarter, link->Memo2, link->mEnder}) {
        EXPECT_TRUE(QFontInfo(area->font()).fixedPitch());
        EXPECT_EQ(area->font(), areaFont);
        EXPECT_EQ(QFontInfo(area->font()).pixelSize(), QFontInfo(windowFont).pixelSize());
    }
    EXPECT_EQ(areaFont.family(), "DejaVu Sans Mono");
    for (QWidget* control :
         {static_cast<QWidget*>(link->Button1), static_cast<QWidget*>(link->ETimeOut),
          static_cast<QWidget*>(link->statusLine)})
        EXPECT_EQ(control->font().family(), windowFont.family());
}

// ---- the tests leave the user's settings alone ---------------------------------

TEST(TestSettingsTest, LiveInTheBuildTree) {
    EnsureApplication();
    const QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    EXPECT_TRUE(settings.fileName().startsWith(QUORVANE_BINARY_DIR "/test-settings/"))
        << settings.fileName().toStdString();
}

}  // namespace
