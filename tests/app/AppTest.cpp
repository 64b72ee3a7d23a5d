// The window on Qt's offscreen platform: its controls as it opens, each
// command end to end, with scripted dialogs and a simulated instrument on a
// pseudo-terminal pair.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "AppTestSupport.h"
#include "RadioGroup.h"
#include "SerialLink.h"
#include "TextArea.h"
#include "UFTotalLink.h"
#include "UFmain.h"

#ifndef _WIN32
#include "InstrumentSim.h"
#endif
#include "UFrAdvert.h"

namespace {

// Drives the panel through its own handlers. A test queues the answers to the dialogs, runs a
// command, then looks at the text areas, the files and the boxes recorded on the way.
class WindowTest : public WindowFixture {
  protected:
    // Bytes go in through the appender, line ends included, and are added to what the area holds;
    // tests that mean typed text use setPlainText instead.
    void PutReceived(const std::string& bytes) { ChunkAppender(*link->Memo1).Append(bytes); }
    // Must be called before the command, because the command asks its dialog and writes its file
    // before it returns. A cancel is queued as nullopt instead.
    void Answer(const std::string& fileName) {
        dialogs.answers.push_back(QString::fromStdString(fileName));
    }
    void NoBoxes() {
        EXPECT_TRUE(boxes.messages.empty());
        EXPECT_TRUE(boxes.warnings.empty());
        // The message is built only when the check fails, so front() is not reached on an empty
        // list.
        EXPECT_TRUE(boxes.errors.empty()) << boxes.errors.front().toStdString();
    }

    // A new fixture is made for each test, so each starts with a folder of its own.
    TempDir dir;
};

// ---- the window as it opens ---------------------------------------------

TEST_F(WindowTest, OpensWithItsCaptionsItemsAndDefaults) {
    EXPECT_EQ(window->windowTitle(), "Quorvane");
    // A row taller for the fifth instrument, another for the ninth.
    EXPECT_EQ(window->size(), QSize(544, 446));
    EXPECT_EQ(window->pos(), QPoint(379, 173));

    const struct {
        QPushButton* button;
        QString caption;
    } buttons[] = {
        {link->Button1, "Start"},
        {link->Button2, "Save Raw File"},
        {link->Button3, "Save Coord File"},
        {link->Button6, "Save Ang File"},
        {link->Button4, "Save DXF File"},
        {link->Button5, "Read Autocogo file"},
        {link->Button8,
         QString::fromUtf16(u"\u062a\u0628\u062f\u064a\u0644 \u0627\u0631\u0633\u0627\u0644")},
        {link->Button7, QString::fromUtf16(u"\u0627\u0631\u0633\u0627\u0644")},
    };
    for (const auto& row : buttons) EXPECT_EQ(row.button->text(), row.caption);
    EXPECT_EQ(
        link->Button1->statusTip(),
        QString::fromUtf16(u"\u0622\u0645\u0627\u062f\u0647 \u062f\u0631\u064a\u0627\u0641\u062a"));
    EXPECT_EQ(link->Button2->statusTip(),
              QString::fromUtf16(
                  u"\u0630\u062e\u064a\u0631\u0647 \u0641\u0627\u064a\u0644 \u062e\u0627\u0645 "
                  u"\u062f\u0627\u062f\u0647 \u0647\u0627"));
    // The hint belongs to the status tip alone.
    EXPECT_TRUE(link->Button1->toolTip().isEmpty());

    EXPECT_EQ(link->PageControl1->count(), 3);
    EXPECT_EQ(link->PageControl1->currentIndex(), 0);
    EXPECT_EQ(link->PageControl1->tabText(0),
              QString::fromUtf16(u"\u062f\u0631\u064a\u0627\u0641\u062a"));
    EXPECT_EQ(link->PageControl1->tabText(1),
              QString::fromUtf16(u"\u0627\u0631\u0633\u0627\u0644"));

    EXPECT_EQ(link->ComboBox1->currentText(), "COM1:");
    EXPECT_TRUE(link->ComboBox1->isEditable());
    // An index past the end gives an empty text, so a list shorter than nine fails here too.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(link->ComboBox1->itemText(i), QStringLiteral("COM%1:").arg(i + 1));

    EXPECT_EQ(link->RadioGroup2->title(), "BaudRate");
    const char* bauds[] = {"1200", "2400", "4800", "9600", "19200", "38400"};
    // The count stops the test when wrong, since the loop below asks for each of the six buttons
    // by index.
    ASSERT_EQ(link->RadioGroup2->Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(link->RadioGroup2->Button(i)->text(), bauds[i]);
    // Index 3 is "9600".
    EXPECT_EQ(link->RadioGroup2->ItemIndex(), 3);

    EXPECT_EQ(link->RadioGrInstrument->title(), "Instrument");
    const char* kinds[] = {"Sokkia", "Pentax CSV", "Zeiss R4",   "Leica",     "Nikon RAW",
                           "Topcon", "Geodimeter", "Topcon GTS", "Trimble M5"};
    // The count comes from the table, so an instrument added to the group without a row here
    // fails. The order counts as well: CurrentInstrument is the index of the button, and other
    // tests choose by number, such as 1 for "Pentax CSV".
    ASSERT_EQ(link->RadioGrInstrument->Count(), static_cast<int>(std::size(kinds)));
    for (int i = 0; i < link->RadioGrInstrument->Count(); ++i)
        EXPECT_EQ(link->RadioGrInstrument->Button(i)->text(), kinds[i]);
    EXPECT_EQ(link->RadioGrInstrument->ItemIndex(), 0);
    EXPECT_EQ(link->CurrentInstrument, 0);

    EXPECT_EQ(link->LTimeOut->text(), "TimeOut:");
    EXPECT_EQ(link->ETimeOut->text(), "5");
    EXPECT_TRUE(link->Memo1->document()->isEmpty());

    EXPECT_EQ(Bytes(link->mStarter), DefaultUploadHeader());
    EXPECT_EQ(Bytes(link->Memo2), DefaultUploadLines());
    EXPECT_EQ(Bytes(link->mEnder), DefaultUploadTrailer());
    EXPECT_EQ(Bytes(link->mStarter).size(), 216u);
    // 13 records of 84 characters, each with CR LF: 13 x 86 = 1118. With the header's 216 and the
    // trailer's 8 the three areas hold 1342 bytes, the count on which the sent frame's size rests.
    EXPECT_EQ(Bytes(link->Memo2).size(), 1118u);
    EXPECT_EQ(Bytes(link->mEnder).size(), 8u);
}

TEST_F(WindowTest, TextAreasWrapScrollAndEditAsLaidOut) {
    const struct {
        QPlainTextEdit* area;
        bool wraps;
        Qt::ScrollBarPolicy vertical;
    } rows[] = {
        {link->Memo1, false, Qt::ScrollBarAlwaysOn},
        {link->mStarter, false, Qt::ScrollBarAlwaysOn},
        {link->mEnder, false, Qt::ScrollBarAlwaysOn},
        {link->Memo2, true, Qt::ScrollBarAlwaysOff},
    };
    for (const auto& row : rows) {
        // Compared as a truth value, so a row marked false fails if the area wraps, just as a row
        // marked true fails if it does not.
        EXPECT_EQ(row.area->lineWrapMode() == QPlainTextEdit::WidgetWidth, row.wraps);
        EXPECT_EQ(row.area->verticalScrollBarPolicy(), row.vertical);
        EXPECT_EQ(row.area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        EXPECT_FALSE(row.area->isReadOnly());
    }
    TFrPelmarinAdv* advert = window->FrPelmarinAdv1;
    for (QTextEdit* area : {advert->MemoTitle, advert->MemoDetail, advert->MemoAdd}) {
        EXPECT_TRUE(area->isReadOnly());
        EXPECT_EQ(area->lineWrapMode(), QTextEdit::WidgetWidth);
        EXPECT_EQ(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    // The direction is read from the first block of the text, where it is set for the paragraph,
    // and not from the widget.
    EXPECT_EQ(advert->MemoTitle->document()->begin().textDirection(), Qt::RightToLeft);
    EXPECT_EQ(advert->MemoDetail->document()->begin().textDirection(), Qt::RightToLeft);
    EXPECT_EQ(advert->MemoAdd->document()->begin().textDirection(), Qt::LeftToRight);
}

TEST_F(WindowTest, CommandPanelControlsSitAtTheirPlaces) {
    const struct {
        QWidget* control;
        QRect geometry;
    } rows[] = {
        {link->Button1, {3, 8, 168, 23}},
        {link->RadioGroup2, {171, 32, 107, 81}},
        {link->Button2, {3, 31, 168, 27}},
        {link->Button3, {3, 58, 168, 27}},
        {link->Button4, {3, 112, 168, 27}},
        {link->ComboBox1, {174, 5, 102, 21}},
        {link->RadioGrInstrument, {3, 139, 374, 71}},
        {link->Button6, {3, 85, 168, 27}},
        {link->Button5, {184, 120, 97, 25}},
        {link->Button7, {288, 112, 73, 25}},
        {link->Button8, {288, 88, 75, 25}},
        {link->ETimeOut, {296, 24, 65, 21}},
        {link->lineButton, {171, 114, 107, 24}},
    };
    window->show();
    window->resize(900, 700);
    // The new size reaches the children through queued layout events, so these must run before any
    // geometry is read. The window is made far larger than it opens to show that the controls keep
    // their places.
    QApplication::processEvents();
    for (const auto& row : rows) EXPECT_EQ(row.control->geometry(), row.geometry);
    EXPECT_EQ(link->LTimeOut->pos(), QPoint(296, 8));

    // Extra room goes to the link panel and its tab control only.
    EXPECT_EQ(window->FrPelmarinAdv1->width(), 159);
    EXPECT_EQ(window->FrPelmarinAdv1->height(), 700);
    EXPECT_EQ(link->Panel1->height(), 211);
    // The first four instruments in a row as they always were, the fifth
    // below the first and the sixth and seventh beside it, in the columns of
    // the second and third.
    const auto* group = link->RadioGrInstrument;
    // Each button is compared with its left neighbour, hence the start at 1.
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(group->Button(i)->y(), group->Button(0)->y());
        EXPECT_GT(group->Button(i)->x(), group->Button(i - 1)->x());
    }
    EXPECT_EQ(group->Button(4)->x(), group->Button(0)->x());
    // bottom() is the last pixel row inside the button, so a greater y means that the rows do not
    // overlap.
    EXPECT_GT(group->Button(4)->y(), group->Button(0)->geometry().bottom());
    EXPECT_EQ(group->Button(5)->y(), group->Button(4)->y());
    EXPECT_EQ(group->Button(5)->x(), group->Button(1)->x());
    EXPECT_LE(group->Button(5)->geometry().bottom(), group->height());
    EXPECT_EQ(group->Button(6)->y(), group->Button(4)->y());
    EXPECT_EQ(group->Button(6)->x(), group->Button(2)->x());
    // The ninth on a third row, below the fifth.
    EXPECT_EQ(group->Button(8)->x(), group->Button(4)->x());
    EXPECT_GT(group->Button(8)->y(), group->Button(4)->geometry().bottom());
    // The third row must still fit inside the group's fixed height of 71.
    EXPECT_LE(group->Button(8)->geometry().bottom(), group->height());
    EXPECT_EQ(link->Panel1->width(), 900 - 159);
    // The upload page has to be the current one before its areas are measured, since a hidden page
    // need not have been laid out at the new size.
    link->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(link->mStarter->height(), 86);
    EXPECT_EQ(link->mEnder->height(), 29);
    // The header and trailer areas keep their heights, and the lines between them take the room
    // that is left.
    EXPECT_GT(link->Memo2->height(), 200);
}

TEST_F(WindowTest, HiddenImportButtonIsOutOfReach) {
    window->show();
    QApplication::processEvents();
    EXPECT_FALSE(link->Button5->isVisible());
    // Walk the whole tab chain from the first control.
    std::vector<QWidget*> chain;
    QWidget* w = window->FrPelmarinAdv1->MemoDetail;
    // The focus chain is a ring, so the walk ends when it meets its first widget again. The test
    // stands at the end of the loop because start and finish are the same widget; the limit of 200
    // stops a walk that keeps collecting without coming back.
    do {
        // The chain also links widgets that Tab passes over, so only those that are visible,
        // enabled and take focus by Tab are kept.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.push_back(w);
        w = w->nextInFocusChain();
    } while (w != window->FrPelmarinAdv1->MemoDetail && chain.size() < 200);
    EXPECT_EQ(std::count(chain.begin(), chain.end(), link->Button5), 0);
    // A widget that is not in the chain gets the chain's length, which is less than no position,
    // so a missing left-hand control fails its comparison.
    auto at = [&](QWidget* x) { return std::find(chain.begin(), chain.end(), x) - chain.begin(); };
    // The advertisement panel first, then the command panel in its order.
    EXPECT_LT(at(window->FrPelmarinAdv1->MemoAdd), at(link->Button1));
    EXPECT_LT(at(link->Button1), at(link->Button2));
    EXPECT_LT(at(link->Button2), at(link->Button3));
    EXPECT_LT(at(link->Button3), at(link->Button4));
    EXPECT_LT(at(link->Button4), at(link->ComboBox1));
    EXPECT_LT(at(link->ComboBox1), at(link->Button6));
    EXPECT_LT(at(link->Button6), at(link->Button7));
    EXPECT_LT(at(link->Button7), at(link->Button8));
    EXPECT_LT(at(link->Button8), at(link->ETimeOut));
    EXPECT_LT(at(link->ETimeOut), at(link->Memo1));
}

TEST_F(WindowTest, InstrumentGroupDrivesCurrentInstrument) {
    // The selection is changed both by a click and by SetItemIndex, and the field has to follow
    // either way.
    link->RadioGrInstrument->Button(3)->click();
    EXPECT_EQ(link->CurrentInstrument, 3);
    link->RadioGrInstrument->Button(1)->click();
    EXPECT_EQ(link->CurrentInstrument, 1);
    EXPECT_EQ(link->RadioGrInstrument->ItemIndex(), 1);
    link->RadioGrInstrument->SetItemIndex(2);
    EXPECT_EQ(link->CurrentInstrument, 2);
    // No selection leaves the value as it was.
    link->RadioGrInstrument->SetItemIndex(-1);
    // The handler is also called directly, so that it runs with nothing selected whether or not
    // SetItemIndex(-1) has raised it.
    link->RadioGrInstrumentClick();
    EXPECT_EQ(link->CurrentInstrument, 2);
}

TEST_F(WindowTest, AdvertTurnsThroughTenPagesAndBack) {
    TFrPelmarinAdv* advert = window->FrPelmarinAdv1;
    // In milliseconds, so a page stands for ten seconds.
    EXPECT_EQ(advert->Timer1->interval(), 10000);
    EXPECT_TRUE(advert->Timer1->isActive());
    EXPECT_EQ(advert->AdvertPageIndex, 0);
    EXPECT_EQ(advert->MemoTitle->toPlainText(), "Pelmarin 1");
    EXPECT_EQ(advert->MemoAdd->toPlainText(), TFrPelmarinAdv::ContactText());
    EXPECT_TRUE(advert->ContactText().contains("example.com"));
    // The arrays have a slot after the last page. It is empty, and the index must go back to 0
    // before reaching it.
    EXPECT_TRUE(advert->AdvertTitles[10].isEmpty());
    EXPECT_TRUE(advert->AdvertDetails[10].isEmpty());
    QStringList titles{advert->MemoTitle->toPlainText()};
    for (int tick = 1; tick <= 10; ++tick) {
        // The timer's handler is called directly; waiting for ten real ticks would take 100
        // seconds.
        advert->Timer1Timer();
        // Ticks 1 to 9 show pages 1 to 9, and tick 10 gives 10 % 10 = 0, the first page again.
        EXPECT_EQ(advert->AdvertPageIndex, tick % 10);
        EXPECT_FALSE(advert->MemoTitle->toPlainText().isEmpty());
        EXPECT_EQ(advert->MemoDetail->toPlainText(), advert->AdvertDetails[tick % 10]);
        EXPECT_EQ(advert->MemoAdd->toPlainText(), TFrPelmarinAdv::ContactText());
        // The tenth tick repeats the first title, so it is left out: the opening title and nine
        // more make ten.
        if (tick < 10) titles << advert->MemoTitle->toPlainText();
    }
    EXPECT_EQ(advert->MemoTitle->toPlainText(), "Pelmarin 1");
    titles.removeDuplicates();
    // Ten are left only if no two pages share a title.
    EXPECT_EQ(titles.size(), 10);
}

// ---- file commands -------------------------------------------------------

TEST_F(WindowTest, SavesTheReceivedLinesAsEachFile) {
    // Instrument 0 is still selected here, and the coordinate and raw files are both made from the
    // same received lines, which the first save must leave unchanged for the second.
    PutReceived(Fixture("app-received.txt"));
    Answer(dir / "points.txt");
    link->Button3Click();
    EXPECT_EQ(ReadBytes(dir / "points.txt"), Fixture("app-received.coord.txt"));

    Answer(dir / "dump.txt");
    link->Button2Click();
    EXPECT_EQ(ReadBytes(dir / "dump.txt"), Fixture("app-received.txt"));

    // PutReceived appends, so the lines of the previous case have to go first.
    link->Memo1->clear();
    PutReceived(Fixture("app-point.txt"));
    Answer(dir / "points.dxf");
    link->Button4Click();
    EXPECT_EQ(ReadBytes(dir / "points.dxf"), Fixture("app-point.dxf"));

    link->Memo1->clear();
    PutReceived(Fixture("app-pentax.txt"));
    // The instrument must be chosen before the save, since the angle file takes its content only
    // from a Pentax dump.
    link->RadioGrInstrument->Button(1)->click();
    Answer(dir / "angles.txt");
    link->Button6Click();
    EXPECT_EQ(ReadBytes(dir / "angles.txt"), Fixture("app-pentax.ang.txt"));

    ASSERT_EQ(dialogs.saveQuestions.size(), 4u);
    // In the order of the saves above: coordinates, raw, DXF, angles.
    const char* suffixes[] = {"txt", "txt", "dxf", "txt"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(dialogs.saveQuestions[i].suffix, suffixes[i]);
        EXPECT_TRUE(dialogs.saveQuestions[i].filter.startsWith(suffixes[i]));
    }
    NoBoxes();
}

TEST_F(WindowTest, AngleFileIsEmptyUnlessPentaxWasChosen) {
    PutReceived(Fixture("app-pentax.txt"));
    // The received lines do hold Pentax data, but the selection is still the first instrument, and
    // it is the selection that decides.
    Answer(dir / "angles.txt");
    link->Button6Click();
    EXPECT_EQ(ReadBytes(dir / "angles.txt"), "");
    // Checked apart from the content, so that an empty file is told from no file at all.
    EXPECT_TRUE(std::filesystem::exists(dir / "angles.txt"));
}

TEST_F(WindowTest, CancellingADialogTouchesNothing) {
    PutReceived(Fixture("app-received.txt"));
    const std::string before = Bytes(link->Memo1);
    const std::string memo2 = Bytes(link->Memo2);
    // A local copy of the pointer, which the lambdas can capture by value; the member itself could
    // be reached only through this.
    TFTotalLink* panel = link;
    const std::function<void()> commands[] = {
        [panel] { panel->Button2Click(); }, [panel] { panel->Button3Click(); },
        [panel] { panel->Button6Click(); }, [panel] { panel->Button4Click(); },
        [panel] { panel->Button5Click(); }};
    for (const auto& command : commands) {
        // One cancel for each command, as each asks one dialog.
        dialogs.answers.push_back(std::nullopt);
        command();
    }
    // Four of the five commands save, and Button5 opens, which gives the one open question below.
    EXPECT_EQ(dialogs.saveQuestions.size(), 4u);
    EXPECT_EQ(dialogs.openQuestions, 1);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    EXPECT_EQ(Bytes(link->Memo1), before);
    EXPECT_EQ(Bytes(link->Memo2), memo2);
    NoBoxes();
}

TEST_F(WindowTest, AFileThatCannotBeWrittenShowsItsErrorAndKeepsTheControls) {
    PutReceived(Fixture("app-received.txt"));
    const std::string before = Bytes(link->Memo1);
    // The folder does not exist, so the file cannot be created whatever rights the test runs with.
    const std::string target = dir / "no-such-folder/points.txt";
    Answer(target);
    link->Button3Click();
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_TRUE(boxes.errors[0].contains(QString::fromStdString(target)))
        << boxes.errors[0].toStdString();
    EXPECT_EQ(Bytes(link->Memo1), before);
    EXPECT_TRUE(link->isEnabled());
    // The window goes on working.
    Answer(dir / "points.txt");
    // The same command with a good name must succeed, which shows that the failure left nothing
    // behind that blocks a later save.
    link->Button3Click();
    EXPECT_EQ(ReadBytes(dir / "points.txt"), Fixture("app-received.coord.txt"));
}

TEST_F(WindowTest, ATypedCharacterWithoutAByteStopsTheSaveBeforeAnythingIsWritten) {
    // The first two lines could be written and only the third holds a character without a byte, so
    // a save that converted line by line while writing would leave a partial file.
    link->Memo1->setPlainText(QString::fromUtf16(u"a\nb\nc \u0628"));
    Answer(dir / "raw.txt");
    link->Button2Click();
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_TRUE(boxes.errors[0].startsWith("Line 3 of the received lines"));
    EXPECT_FALSE(std::filesystem::exists(dir / "raw.txt"));
}

TEST_F(WindowTest, ConversionFillsTheUploadLines) {
    // The input mixes whole numbers, a negative one, a line without a code, a blank line and a
    // code of two words.
    link->Memo1->setPlainText("N52 29654.576 30806.140 178.436 T\nA1 -12.5 0 3\n\nB2 1 2 3 A B\n");
    link->Button8Click();
    NoBoxes();
    // "08TP", the name right-aligned to column 20, three numbers of four decimals left-aligned in
    // 16 columns each, then the code in 16: 84 characters and CR LF. The blank line gives no
    // record, and "A B" stays together as one code.
    const std::string expected =
        "08TP             N5229654.5760      30806.1400      178.4360        T               \r\n"
        "08TP              A1-12.5000        0.0000          3.0000                          \r\n"
        "08TP              B21.0000          2.0000          3.0000          A B             \r\n";
    EXPECT_EQ(Bytes(link->Memo2), expected);
}

TEST_F(WindowTest, ConversionFailureKeepsTheRecordsBeforeIt) {
    const struct {
        const char* received;
        const char* message;
        std::string kept;
    } rows[] = {
        {"Name X Y Z\nN52 1 2 3\n",
         "'X' is not a valid floating point value\nLine 1 of the received lines.", ""},
        {"P1 1 2 3\nP2 1 x 3\nP3 1 2 3\n",
         "'x' is not a valid floating point value\nLine 2 of the received lines.",
         "08TP              P11.0000          2.0000          3.0000                          "
         "\r\n"},
        {"\n\nP1 1 2\n", "'' is not a valid floating point value\nLine 3 of the received lines.",
         ""},
    };
    for (const auto& row : rows) {
        boxes.errors.clear();
        link->Memo1->setPlainText(row.received);
        link->Button8Click();
        ASSERT_EQ(boxes.errors.size(), 1u) << row.received;
        EXPECT_EQ(boxes.errors[0], row.message);
        // Nothing kept means an empty area: neither the default upload lines nor the record left
        // by the previous row may remain after a conversion that fails at once.
        EXPECT_EQ(Bytes(link->Memo2), row.kept) << row.received;
    }

    // Line noise with a NUL byte: the whole field shows, the NUL as a symbol.
    boxes.errors.clear();
    // The length is given because a plain C string would end at the inner NUL, as "P1 1 2", and
    // the broken field "2", NUL, "x" would never be seen.
    link->Memo1->setPlainText(QString::fromLatin1("P1 1 2\0x 3", 11));
    link->Button8Click();
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(boxes.errors[0],
              QString::fromUtf8(
                  "'2\u2400x' is not a valid floating point value\nLine 1 of the received lines."));
}

TEST_F(WindowTest, ImportAppendsToTheReceivedLines) {
    link->Memo1->setPlainText("kept");
    dialogs.answers.push_back(QString(QUORVANE_TEST_DATA "/app-autocogo.txt"));
    link->Button5Click();
    NoBoxes();
    // The old text had no line end, so the import has to start a new line and not run on from
    // "kept". Numbers are written with a sign, eight digits and three decimals, as in
    // +00029654.576, and an empty code still leaves its commas.
    EXPECT_EQ(Bytes(link->Memo1),
              "kept\r\nN52,+00029654.576,+00030806.140,+00000178.436,T,\r\n"
              "A1,-00000012.500,-00000000.000,+00000003.000,,\r\n");
}

TEST_F(WindowTest, ImportFailureKeepsTheLinesBeforeIt) {
    const QString bad = QStringLiteral(QUORVANE_TEST_DATA "/app-autocogo-bad.txt");
    dialogs.answers.push_back(bad);
    link->Button5Click();
    ASSERT_EQ(boxes.errors.size(), 1u);
    // The message shows the path with the platform's separators, so the expected one is converted
    // as well.
    EXPECT_EQ(boxes.errors[0],
              QStringLiteral("'oops' is not a valid floating point value\nLine 2 of %1.")
                  .arg(QDir::toNativeSeparators(bad)));
    EXPECT_EQ(Bytes(link->Memo1), "N52,+00029654.576,+00030806.140,+00000178.436,T,\r\n");

    dialogs.answers.push_back(QString::fromStdString(dir / "missing.txt"));
    link->Button5Click();
    // The first error is still in the list, so the second file's message is at index 1.
    ASSERT_EQ(boxes.errors.size(), 2u);
    EXPECT_TRUE(boxes.errors[1].contains("missing.txt"));
}

// The panel's own save dialog: one dialog for every save command, offering
// the name chosen last, also after a cancel, with the extension of the
// command at hand.
TEST_F(WindowTest, SharedSaveDialogOffersTheLastChosenName) {
#ifdef _WIN32
    // Under Wine, Qt's own save dialog does not close on the name typed
    // into it (accept() leaves it open), and the scripted operator would
    // wait for ever.
    GTEST_SKIP() << "Qt's own save dialog under Wine keeps open on accept()";
#endif
    // Takes the scripted dialogs away, so the panel falls back on its own SaveDialog1.
    link->SetFileDialogs(nullptr);
    // Only Qt's own dialog has child widgets that the test can find and fill in; a native one
    // would be out of its reach.
    link->SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    PutReceived(Fixture("app-point.txt"));
    struct Step {
        QString choose;  // empty: cancel
        QStringList offered;
        QString suffix;
    };
    // Each step holds what the operator does, and the timer fills in what the dialog offered at
    // that moment, to be checked after the commands have returned.
    std::vector<Step> steps = {
        {QString::fromStdString(dir / "points"), {}, {}}, {QString(), {}, {}}, {QString(), {}, {}}};
    std::size_t step = 0;
    QTimer operatorHand;
    // Each save command blocks while its dialog is open, so the answer has to come from a timer
    // that fires in the dialog's event loop.
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        // The timer also fires while no dialog is up, and it must use up no step then.
        if (!link->SaveDialog1->isVisible() || step >= steps.size()) return;
        // The step is counted before the dialog is closed, so a later tick cannot give the same
        // answer twice.
        Step& now = steps[step++];
        now.offered = link->SaveDialog1->selectedFiles();
        now.suffix = link->SaveDialog1->defaultSuffix();
        if (now.choose.isEmpty()) {
            link->SaveDialog1->reject();
        } else {
            // As the operator types it into the name box.
            link->SaveDialog1->findChild<QLineEdit*>("fileNameEdit")->setText(now.choose);
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs and adds the extension.
            static_cast<QDialog*>(link->SaveDialog1)->accept();
        }
    });
    operatorHand.start(10);
    link->Button3Click();  // chooses "points": the extension is added
    link->Button4Click();  // offered points.dxf; cancelled
    link->Button2Click();  // offered points.txt again; cancelled
    operatorHand.stop();
    // All three dialogs must have been answered before what they offered is compared.
    ASSERT_EQ(step, 3u);
    EXPECT_EQ(ReadBytes(dir / "points.txt"), "N52,29654.576,30806.140,178.436,T,\r\n");
    const QString chosen = QString::fromStdString(dir / "points.txt");
    EXPECT_EQ(steps[0].suffix, "txt");
    EXPECT_EQ(steps[1].suffix, "dxf");
    // The name was chosen for a text file, and the command at hand swaps its extension: points.txt
    // is offered as points.dxf.
    EXPECT_EQ(steps[1].offered, QStringList{QString::fromStdString(dir / "points.dxf")});
    // The cancelled DXF save must not have changed the remembered name.
    EXPECT_EQ(steps[2].offered, QStringList{chosen});
    EXPECT_FALSE(std::filesystem::exists(dir / "points.dxf"));
    NoBoxes();
}

// ---- the serial link -----------------------------------------------------
// Against the simulated instrument on a pseudo-terminal: Linux only.
#ifndef _WIN32

TEST_F(WindowTest, ReceivesADumpIntoTheReceivedLinesAndSavesItRaw) {
    InstrumentSim sim;
    // A CR LF straddles the first 1000-byte read.
    std::string dump(999, 'x');
    // With 999 characters before it the CR is byte 1000 and the LF byte 1001. An appender that
    // forgot the CR between two chunks would make two line ends out of the pair.
    dump += "\r\n";
    // Filled up to at least 2500 bytes, so the dump needs more than two reads of 1000.
    for (int i = 0; dump.size() < 2500; ++i) dump += "08TP line " + std::to_string(i) + "\r\n";
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    // The receive ends once the instrument has been silent for the time-out, so a short one keeps
    // the test quick.
    link->ETimeOut->setText("1");
    // Index 4 is "19200", not the default, so the rate checked below must come from the selection.
    link->RadioGroup2->SetItemIndex(4);
    {
        // Plays the dump while Button1Click blocks in the receive; the block around them ends the
        // player before the results are checked.
        Player player(sim, dump);
        link->Button1Click();
    }
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "Port Available");
    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_EQ(Bytes(link->Memo1), dump);
    EXPECT_EQ(link->CurrentLinkSettings().BaudRate, 19200);
    EXPECT_EQ(link->CurrentLinkSettings().PortName, sim.PortPath());
    // Each panel keeps its own.
    EXPECT_EQ(TFTotalLink().CurrentLinkSettings().BaudRate, 0);

    Answer(dir / "raw.txt");
    link->Button2Click();
    EXPECT_EQ(ReadBytes(dir / "raw.txt"), dump);
}

TEST_F(WindowTest, PortThatDoesNotOpenIsNotAvailable) {
    link->Memo1->setPlainText("kept");
    link->ComboBox1->setEditText(QString::fromStdString(dir / "no-port"));
    link->Button1Click();
    // The port is named once, then the system's reason.
    const QString expected =
        QString::fromStdString("Port not Available\n\nCannot open port \"" + (dir / "no-port") +
                               "\": No such file or directory");
    ASSERT_EQ(boxes.warnings.size(), 1u);
    EXPECT_EQ(boxes.warnings[0], expected);
    // A port that fails to open must leave the lines received earlier in place.
    EXPECT_EQ(Bytes(link->Memo1), "kept");

    // Sending meets the same missing port and must give the same text as receiving.
    link->Button7Click();
    ASSERT_EQ(boxes.warnings.size(), 2u);
    EXPECT_EQ(boxes.warnings[1], expected);
    EXPECT_TRUE(boxes.messages.empty());
}

TEST_F(WindowTest, SendsTheDefaultFrameByteForByte) {
    InstrumentSim sim;
    // Set up before the send, so that the far end of the line is being read while the frame goes
    // out.
    LineRecorder recorder(sim.LineFd());
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    link->ETimeOut->setText("2");
    link->Button7Click();
    EXPECT_EQ(boxes.messages, std::vector<QString>{"Sent 1349 bytes, 13 records"});
    // The expected message is taken out, so that NoBoxes can check that nothing else was shown.
    boxes.messages.clear();
    NoBoxes();
    // Built from the default texts and not from the areas, so a change made by the areas in
    // holding the text would show as a difference.
    const std::string frame =
        BuildUploadFrame(DefaultUploadHeader(), DefaultUploadLines(), DefaultUploadTrailer());
    // 1342 bytes of text, then the 0x03 byte, the four digits "1342" and LF CR: 1342 + 1 + 4 + 2 =
    // 1349.
    ASSERT_EQ(frame.size(), 1349u);
    EXPECT_EQ(recorder.WaitForBytes(frame.size()), frame);
}

TEST_F(WindowTest, SendsTypedAndConvertedTextsAsTheAreasHoldThem) {
    InstrumentSim sim;
    LineRecorder recorder(sim.LineFd());
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    link->ETimeOut->setText("2");
    // Typed without a line end, and none may be added: the first record has to follow "HEAD"
    // directly.
    link->mStarter->setPlainText("HEAD");
    link->mEnder->clear();
    link->Memo1->setPlainText("P1 1 2 3");
    link->Button8Click();
    link->Button7Click();
    const std::string body =
        "HEAD08TP              P11.0000          2.0000          3.0000                          "
        "\r\n";
    // The count covers the texts only, not itself or the 0x03 byte: 4 + 86 = 90, so the frame ends
    // in 0x03, "90", LF, CR and is 95 bytes long.
    const std::string frame = body + "\x03" + std::to_string(body.size()) + "\n\r";
    EXPECT_EQ(recorder.WaitForBytes(frame.size()), frame);
    EXPECT_EQ(boxes.messages,
              std::vector<QString>{QStringLiteral("Sent %1 bytes, 1 record").arg(frame.size())});
    EXPECT_TRUE(boxes.errors.empty());
}

TEST_F(WindowTest, ACharacterWithoutAByteStopsTheSendBeforeThePortOpens) {
    InstrumentSim sim;
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    link->mEnder->setPlainText(QString::fromUtf16(u"\u0416"));
    // Setting a port up for a link changes its local flags, so the same flags afterwards show that
    // the send stopped before that point.
    const termios before = sim.PortSettings();
    link->Button7Click();
    ASSERT_EQ(boxes.errors.size(), 1u);
    EXPECT_EQ(boxes.errors[0],
              QString::fromUtf16(u"Line 1 of the upload trailer holds a character that cannot be "
                                 u"sent: '\u0416' (U+0416)"));
    EXPECT_EQ(sim.PortSettings().c_lflag, before.c_lflag);
}

TEST_F(WindowTest, CancellingAReceiveSaysSoUnderThePortMessage) {
    InstrumentSim sim;
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    // The instrument sends nothing; the operator presses Cancel.
    QTimer poller;
    // Button1Click does not return until the receive ends, so Cancel has to be pressed from a
    // timer running inside it.
    QObject::connect(&poller, &QTimer::timeout, [&] {
        if (auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget())) {
            // ICANON is on until the link has set the port up. Waiting for it to go off makes sure
            // that a running receive is cancelled; the next tick, 20 ms later, looks again.
            if (sim.PortSettings().c_lflag & ICANON) return;  // not set up yet
            progress->findChild<QPushButton*>()->click();
        }
    });
    poller.start(20);
    link->Button1Click();
    poller.stop();
    // A warning: the receive ended short of the instrument's silence.
    ASSERT_EQ(boxes.warnings.size(), 1u);
    EXPECT_EQ(boxes.warnings[0], "Port Available\n\nThe receive was cancelled after 0 bytes.");
    EXPECT_TRUE(boxes.messages.empty());
    // The panel must be usable again and the progress dialog gone, also when the receive ends by a
    // cancel.
    EXPECT_TRUE(link->Panel1->isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

#endif

}  // namespace
