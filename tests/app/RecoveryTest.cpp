// A receive survives the window: kept on disk as it comes, offered back at
// the next start after a kill, asked about before the window closes, and
// ended, not waited out, when the program quits or the window closes.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "AppTestSupport.h"
#include "InstrumentSim.h"
#include "RecoveryFile.h"
#include "SyncRecorder.h"
#include "UFTotalLink.h"
#include "UFmain.h"

namespace {

// Runs receives against a simulated instrument and compares three things: the lines in Memo1, the
// files in the recovery folder, and the questions, warnings and errors put to the operator. The
// usual path is Receive, then Restart, which builds a new window on the same folder, then
// OfferRecovery, which asks about each receive left there. Scripted answers must be queued before
// the call that asks for them. One test runs the receive in a child process so that it can be
// killed, and the quitting tests act from a timer while the receive still runs.
const QString kCloseQuestion =
    QStringLiteral("The received lines have changed since they were last saved.");

// Every byte but NUL (which a receive leaves out), with line breaks of each kind.
std::string Dump(std::size_t size) {
    std::string dump;
    for (std::size_t i = 0; dump.size() < size; ++i) {
        dump += "08TP N" + std::to_string(i) + " 100.000 200.000 ";
        // The value runs from 1 to 255: i = 0, 1, 2 gives 1, 8, 15. As 7 and 255 share no factor,
        // 255 lines in a row bring each value once.
        dump.push_back(static_cast<char>(1 + (i * 7) % 255));
        dump += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
    }
    // The last line mostly runs over, so it is cut to the exact size and a dump may end anywhere
    // in a line. The bytes depend on nothing but the position, so a shorter dump is the beginning
    // of a longer one.
    dump.resize(size);
    return dump;
}

// Plays `part` once the window has set the port up, then keeps the line
// silent until the end of the test.
class HalfPlayer {
  public:
    // The simulator is held by reference and must outlive the player; the bytes are moved into the
    // thread.
    HalfPlayer(InstrumentSim& sim, std::string part)
        : m_thread([&sim, part = std::move(part), this] {
              if (sim.WaitForSetUp(&m_stop)) sim.Play(part, 0, {}, &m_stop);
          }) {}
    ~HalfPlayer() {
        // Set before the join: the thread hands this flag to both of its calls on the simulator,
        // and the join waits until it has come back from them.
        m_stop = true;
        m_thread.join();
    }

  private:
    // Declared before m_thread, so that it is initialized when the thread starts and reads it.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Adds the steps of a receive and a restart to what WindowFixture holds. The boxes and dialogs
// belong to the fixture and not to the window, so what they record adds up over a Restart.
class RecoveryTest : public WindowFixture {
  protected:
    std::string Folder() const { return recoveryFolder.path().string(); }
    // The recovery files in the folder.
    std::size_t Kept() const {
        std::size_t count = 0;
        // Goes by the beginning of the name alone, so a file counts whether or not a window holds
        // it.
        for (const std::string& name : FolderEntries(recoveryFolder.path()))
            if (name.rfind("receive-", 0) == 0) ++count;
        return count;
    }
    void Receive(const std::string& dump) {
        InstrumentSim sim;
        sim.NoSoftwareFlow();
        link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
        link->ETimeOut->setText("1");
        // Must be playing before the click, because Button1Click comes back only when the receive
        // has ended, here by the short time-out after the last byte.
        Player player(sim, dump);
        link->Button1Click();
    }
    // The program started again on the same data folder, as after a kill:
    // the old window goes without closing.
    void Restart() {
        // The old window goes before the new one looks, since a receive held by one window is not
        // offered by another.
        window.reset();
        window = std::make_unique<TFQuorvane>();
        // The old link died with its window, so a copy of the pointer taken before a Restart must
        // not be used after it.
        link = window->FTotalLink1;
        link->SetFileDialogs(&dialogs);
        link->SetMessageBoxes(&boxes);
        link->SetRecoveryFolder(QString::fromStdString(Folder()));
    }
};

// ---- the question before closing ---------------------------------------------

struct CloseCase {
    const char* name;
    MessageBoxes::CloseAnswer answer;
    bool saveFileChosen;  // in the save dialog, when it is asked
    // The result of close(), and also whether the window is hidden afterwards.
    bool closes;
    bool kept;  // the recovery file stays
};
void PrintTo(const CloseCase& row, std::ostream* out) { *out << row.name; }

class CloseWithUnsavedLines : public RecoveryTest, public ::testing::WithParamInterface<CloseCase> {
  protected:
    TempDir dir;
};

TEST_P(CloseWithUnsavedLines, AsksAndDoesWhatTheAnswerSays) {
    const CloseCase& row = GetParam();
    const std::string dump = Dump(2345);
    window->show();
    Receive(dump);
    ASSERT_EQ(Bytes(link->Memo1), dump);
    // The receive came to its end, yet its file stays: only a raw save or a discard makes it
    // needless.
    EXPECT_EQ(Kept(), 1u);

    boxes.closeAnswers.push_back(row.answer);
    // Queued in each row, though only the answer SaveRawFile leads to the dialog; nullopt is a
    // dialog left without a file.
    dialogs.answers.push_back(row.saveFileChosen
                                  ? std::optional<QString>(QString::fromStdString(dir / "raw.txt"))
                                  : std::nullopt);
    // Choosing to save and then cancelling the dialog must stop the close just as Cancel does, or
    // the lines would be lost: that row expects false, one recovery file and no raw.txt.
    EXPECT_EQ(window->close(), row.closes);
    ASSERT_EQ(boxes.closeQuestions.size(), 1u);
    EXPECT_EQ(boxes.closeQuestions[0], kCloseQuestion);
    EXPECT_EQ(window->isVisible(), !row.closes);
    EXPECT_EQ(Kept(), row.kept ? 1u : 0u);
    // True for save_raw_file alone; the other three rows must leave no raw.txt behind.
    const bool saved = row.answer == MessageBoxes::CloseAnswer::SaveRawFile && row.saveFileChosen;
    EXPECT_EQ(std::filesystem::exists(dir / "raw.txt"), saved);
    if (saved) {
        EXPECT_EQ(ReadBytes(dir / "raw.txt"), dump);
    }
    // Even a discard followed by a close leaves the text in the window object; what goes is the
    // recovery file.
    EXPECT_EQ(Bytes(link->Memo1), dump) << "the lines were touched";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseWithUnsavedLines,
    ::testing::Values(CloseCase{"discard", MessageBoxes::CloseAnswer::Discard, false, true, false},
                      CloseCase{"cancel", MessageBoxes::CloseAnswer::Cancel, false, false, true},
                      CloseCase{"save_raw_file", MessageBoxes::CloseAnswer::SaveRawFile, true, true,
                                false},
                      CloseCase{"save_raw_file_dialog_cancelled",
                                MessageBoxes::CloseAnswer::SaveRawFile, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct SavedCase {
    const char* name;
    // What the operator does after the receive.
    std::function<void(TFTotalLink*, ScriptedDialogs&, const TempDir&)> then;
    bool asks;
    bool kept;  // before the window closes
    // Error boxes the step itself brings up; a row that leaves this out expects none.
    std::size_t errors = 0;
};
void PrintTo(const SavedCase& row, std::ostream* out) { *out << row.name; }

class ClosingAfter : public RecoveryTest, public ::testing::WithParamInterface<SavedCase> {
  protected:
    TempDir dir;
};

TEST_P(ClosingAfter, AsksOnlyForLinesChangedSinceTheLastRawSave) {
    window->show();
    Receive(Dump(1500));
    GetParam().then(link, dialogs, dir);
    // Looked at before the close, because the close removes the file in each row and would hide
    // what the step had done.
    EXPECT_EQ(Kept(), GetParam().kept ? 1u : 0u);
    // Queued also for the rows that must not ask, so a wrong question shows in the count of
    // closeQuestions and not as a missing answer.
    boxes.closeAnswers.push_back(MessageBoxes::CloseAnswer::Discard);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.closeQuestions.size(), GetParam().asks ? 1u : 0u);
    EXPECT_EQ(Kept(), 0u) << "closing without a question leaves nothing to restore";
    EXPECT_EQ(boxes.errors.size(), GetParam().errors);
}

// Runs one save command with its file name scripted. The name is queued first because the command
// asks for it while it runs; the member pointer lets the raw, coordinate and DXF saves share these
// steps.
void SaveAs(TFTotalLink* link, ScriptedDialogs& dialogs, const std::string& path,
            void (TFTotalLink::*command)()) {
    dialogs.answers.push_back(QString::fromStdString(path));
    (link->*command)();
}

INSTANTIATE_TEST_SUITE_P(
    Saves, ClosingAfter,
    ::testing::Values(
        SavedCase{"a_raw_save",
                  [](TFTotalLink* link, ScriptedDialogs& dialogs, const TempDir& dir) {
                      SaveAs(link, dialogs, dir / "raw.txt", &TFTotalLink::Button2Click);
                  },
                  false, false},
        SavedCase{"a_coordinate_save",
                  [](TFTotalLink* link, ScriptedDialogs& dialogs, const TempDir& dir) {
                      // Only a raw save counts as saving the lines: after a coordinate or DXF file
                      // the recovery file stays and the close still asks.
                      SaveAs(link, dialogs, dir / "points.txt", &TFTotalLink::Button3Click);
                  },
                  true, true},
        SavedCase{"a_dxf_save",
                  [](TFTotalLink* link, ScriptedDialogs& dialogs, const TempDir& dir) {
                      SaveAs(link, dialogs, dir / "points.dxf", &TFTotalLink::Button4Click);
                  },
                  true, true},
        SavedCase{"a_raw_save_then_a_letter_typed",
                  [](TFTotalLink* link, ScriptedDialogs& dialogs, const TempDir& dir) {
                      SaveAs(link, dialogs, dir / "raw.txt", &TFTotalLink::Button2Click);
                      // The save has already removed the recovery file, so this change is asked
                      // about with nothing kept: asks is true, kept is false.
                      link->Memo1->appendPlainText("x");
                  },
                  true, false},
        SavedCase{"the_lines_cleared",
                  [](TFTotalLink* link, ScriptedDialogs&, const TempDir&) {
                      link->Memo1->selectAll();
                      // With no lines left there is nothing to ask about, but clearing them does
                      // not delete the recovery file. The close does that, without a question.
                      link->Memo1->textCursor().removeSelectedText();
                  },
                  false, true},
        SavedCase{"a_raw_save_that_failed",
                  [](TFTotalLink* link, ScriptedDialogs& dialogs, const TempDir& dir) {
                      // The folder in this path does not exist, so the write fails: one error, and
                      // both the recovery file and the question remain.
                      SaveAs(link, dialogs, dir / "no folder/raw.txt", &TFTotalLink::Button2Click);
                  },
                  true, true, 1},
        // The raw file is in place, its name not known to be on the disk.
        SavedCase{"a_raw_save_whose_folder_the_disk_did_not_sync",
                  [](TFTotalLink* link, ScriptedDialogs& dialogs, const TempDir& dir) {
                      // Lives for this one save, so the refusal is over before the window closes.
                      SyncRecorder disk;
                      // A refused sync of the folder counts as a failed save, with the same result
                      // as a failed write: one error, the recovery file kept, the question asked.
                      disk.Refuse(file_sync::Kind::Folder, dir.path().string(),
                                  "Input/output error");
                      SaveAs(link, dialogs, dir / "raw.txt", &TFTotalLink::Button2Click);
                  },
                  true, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryTest, AWindowThatReceivedNothingClosesWithoutAQuestion) {
    window->show();
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(boxes.closeQuestions.empty());
}

// ---- a recovery file that cannot be written ----------------------------------

// Files this process writes may grow to `bytes` only, while it lives.
class FileSizeLimit {
  public:
    // The limit and the signal handling belong to the whole process, so an object of this class
    // should live just as long as the writes under test.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write fail with EFBIG, the "File too large" that the test looks for.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        // Put back after the limit, so that no write meets the low limit with the old handler in
        // place.
        std::signal(SIGXFSZ, m_oldHandler);
    }

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

TEST_F(RecoveryTest, AFolderThatCannotBeMadeLeavesTheReceiveWholeAndSaysSo) {
    TempDir dir;
    WriteBytes(dir / "a file", "in place of the data folder");
    // The parent of this folder is a plain file, so making the folder fails for every user, root
    // too, which taking away permissions would not achieve.
    link->SetRecoveryFolder(QString::fromStdString(dir / "a file/recovery"));
    const std::string dump = Dump(2000);
    Receive(dump);
    EXPECT_EQ(Bytes(link->Memo1), dump);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "Port Available");
    // One warning for the whole receive, not one for each piece of the dump that comes in.
    ASSERT_EQ(boxes.warnings.size(), 1u);
    EXPECT_TRUE(boxes.warnings[0].startsWith(
        QString::fromStdString("The received bytes are not kept against a crash: Cannot create "
                               "folder \"" +
                               dir / "a file/recovery\": ")))
        << boxes.warnings[0].toStdString();
}

TEST_F(RecoveryTest, ADiskFullMidwayKeepsWhatWasWrittenAndTheReceiveWhole) {
    const std::string dump = Dump(9000);
    {
        // The recovery file cannot reach the dump's 9,000 bytes, while the lines in memory know no
        // such limit. The block lifts the limit before the restart.
        FileSizeLimit limit(4000);
        Receive(dump);
    }
    EXPECT_EQ(Bytes(link->Memo1), dump);
    ASSERT_EQ(boxes.warnings.size(), 1u);
    EXPECT_TRUE(boxes.warnings[0].startsWith(
        "The received bytes are not kept against a crash: Cannot write file \""))
        << boxes.warnings[0].toStdString();
    EXPECT_TRUE(boxes.warnings[0].endsWith(": File too large")) << boxes.warnings[0].toStdString();

    Restart();
    boxes.restoreAnswers = {MessageBoxes::RestoreAnswer::Restore};
    link->OfferRecovery();
    const std::string restored = Bytes(link->Memo1);
    EXPECT_FALSE(restored.empty());
    // The file holds records and not the bare bytes, so what comes back must be less than the
    // 4,000 bytes the file could grow to.
    EXPECT_LT(restored.size(), 4000u);
    // Compares as many bytes as were restored with the dump's start, so a gap or a damaged end
    // would show.
    EXPECT_TRUE(dump.compare(0, restored.size(), restored) == 0) << "not the dump's beginning";
}

// The saved file's name is on the disk before the receive's recovery file,
// the only other copy of the bytes, goes.
TEST_F(RecoveryTest, ARawSaveSyncsItsFolderBeforeTheRecoveryFileGoes) {
    TempDir dir;
    Receive(Dump(1500));
    ASSERT_EQ(Kept(), 1u);
    // Set up after the receive, so that only syncs from here on are seen.
    SyncRecorder disk;
    std::vector<std::size_t> keptAtTheFolderSync;
    disk.OnSync([&](file_sync::Kind kind, const std::string& name) {
        if (kind == file_sync::Kind::Folder && name == dir.path().string())
            keptAtTheFolderSync.push_back(Kept());
    });
    SaveAs(link, dialogs, dir / "raw.txt", &TFTotalLink::Button2Click);
    // One entry with the value 1 says that the folder was synced once and the recovery file was
    // still there. A 0 would mean the file went first, an empty list that the folder was not
    // synced at all.
    EXPECT_EQ(keptAtTheFolderSync, std::vector<std::size_t>{1u});
    EXPECT_EQ(Kept(), 0u);
    EXPECT_TRUE(boxes.errors.empty());
}

// ---- the restore at the next start -------------------------------------------

TEST_F(RecoveryTest, TheNextStartOffersAnUnsavedReceiveBackByteForByte) {
    const std::string first = Dump(1234);
    const std::string second = Dump(77);
    Receive(first);
    Receive(second);
    ASSERT_EQ(Kept(), 2u);

    Restart();
    // Each receive has its own file and its own question, so two answers are needed.
    boxes.restoreAnswers = {MessageBoxes::RestoreAnswer::Restore,
                            MessageBoxes::RestoreAnswer::Restore};
    link->OfferRecovery();
    ASSERT_EQ(boxes.questions.size(), 2u);
    // The receives are offered in the order they came, the one of 1,234 bytes first.
    for (const auto& [question, bytes] : {std::pair{boxes.questions[0], "1,234 bytes"},
                                          std::pair{boxes.questions[1], "77 bytes"}}) {
        EXPECT_TRUE(question.startsWith(QStringLiteral("A receive of %1 from ").arg(bytes)))
            << question.toStdString();
        EXPECT_TRUE(question.endsWith(" was not saved. Restore it?")) << question.toStdString();
    }
    // The second restore is added after the first: 1,234 + 77 = 1,311 bytes in the new window.
    EXPECT_TRUE(Bytes(link->Memo1) == first + second);
    EXPECT_TRUE(boxes.errors.empty());

    // Restored and not saved: kept still, and asked about at the close.
    Restart();
    boxes.restoreAnswers = {MessageBoxes::RestoreAnswer::Discard,
                            MessageBoxes::RestoreAnswer::Discard};
    // Each Discard is followed by a confirmation, so two of them go with the two answers.
    boxes.discardConfirmations = {true, true};
    link->OfferRecovery();
    // The boxes outlive the restart: two questions from the first offer and two from this one.
    EXPECT_EQ(boxes.questions.size(), 4u) << "restored, the receives are kept until saved";
    EXPECT_EQ(Kept(), 0u) << "discarded and confirmed, they are gone";
}

TEST_F(RecoveryTest, ARestoredReceiveIsHeldByItsWindowAndAskedAboutAtTheClose) {
    Receive(Dump(600));
    Restart();
    boxes.restoreAnswers = {MessageBoxes::RestoreAnswer::Restore};
    link->OfferRecovery();
    ASSERT_EQ(Kept(), 1u);
    // A second program started meanwhile does not offer it.
    {
        // This window lives in the same process as the first, so the hold on a recovery file must
        // work between windows and not only between processes.
        TFQuorvane other;
        RecordingBoxes otherBoxes;
        other.FTotalLink1->SetMessageBoxes(&otherBoxes);
        other.FTotalLink1->SetRecoveryFolder(QString::fromStdString(Folder()));
        other.FTotalLink1->OfferRecovery();
        EXPECT_TRUE(otherBoxes.questions.empty());
    }
    window->show();
    boxes.closeAnswers.push_back(MessageBoxes::CloseAnswer::Discard);
    EXPECT_TRUE(window->close());
    EXPECT_EQ(boxes.closeQuestions.size(), 1u);
    EXPECT_EQ(Kept(), 0u);
}

// What the operator does to the question on the screen.
enum class Hand { Restore, Later, Discard, ConfirmDiscard, CancelDiscard, Escape, CloseButton };

struct RestoreCase {
    const char* name;
    std::vector<Hand> hands;    // one for each question, in turn
    std::size_t confirmations;  // of the questions, those before a discard
    bool restored;
    bool kept;  // the recovery file is still there
};
void PrintTo(const RestoreCase& row, std::ostream* out) { *out << row.name; }

class RestoreAtStart : public RecoveryTest, public ::testing::WithParamInterface<RestoreCase> {};

// The panel's own message boxes, answered as an operator would: a button,
// Escape, or the window's close button.
TEST_P(RestoreAtStart, KeepsOrDeletesTheReceiveAsTheAnswerSays) {
    const RestoreCase& row = GetParam();
    const std::string dump = Dump(1234);
    // Writes a finished recovery file with no instrument. What Create returns is not kept beyond
    // this statement, so nothing holds the file when OfferRecovery looks for it.
    RecoveryFile::Create(Folder(), 1765807320)->Append(dump);
    ASSERT_EQ(Kept(), 1u);
    link->SetMessageBoxes(nullptr);
    window->show();

    std::vector<QString> seen;
    std::size_t next = 0;
    // Turns null when the box is deleted, so a later box that happens to get the same address is
    // not taken for one already answered.
    QPointer<QMessageBox> answered;
    const auto press = [](QMessageBox* box, const char* caption) {
        for (QAbstractButton* button : box->buttons()) {
            // A caption may carry an ampersand for its shortcut key; text() returns a copy, so
            // removing it leaves the button as it is.
            if (button->text().remove(QLatin1Char('&')) == QLatin1String(caption)) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << caption << " on " << box->text().toStdString();
        // The timer skips a box it has already answered, so without this the box would stay open
        // and OfferRecovery would not return.
        box->reject();
    };
    // OfferRecovery does not return while a question is open, so the answers come from a timer
    // that fires in the box's own event loop.
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Either no box is open or the open one has had its answer and is not gone yet. Answering
        // it twice would use up the hand meant for the next question.
        if (!box || (box == answered && box->isVisible())) return;
        answered = box;
        seen.push_back(box->text());
        // A question more than the row has answers for: Escape, so the test ends.
        const Hand hand = next < row.hands.size() ? row.hands[next++] : Hand::Escape;
        switch (hand) {
            case Hand::Restore:
                press(box, "Restore");
                break;
            case Hand::Later:
                press(box, "Later");
                break;
            case Hand::Discard:
            case Hand::ConfirmDiscard:
                // The first question and its confirmation each have a button with this caption;
                // the wording checked further down tells the two apart.
                press(box, "Discard");
                break;
            case Hand::CancelDiscard:
                press(box, "Cancel");
                break;
            case Hand::Escape: {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(box, &escape);
                break;
            }
            case Hand::CloseButton:
                // As the title bar's button does: a close event from the system.
                box->windowHandle()->close();
                break;
        }
    });
    operatorHand.start(10);
    link->OfferRecovery();
    operatorHand.stop();

    // A question too many is answered with Escape but still recorded, so this finds too many as
    // well as too few.
    ASSERT_EQ(seen.size(), row.hands.size()) << "questions asked";
    std::size_t confirmations = 0;
    // A declined confirmation brings the first question back: discard_declined_then_later sees
    // three texts, of which the second is the confirmation, so the count is 1.
    for (const QString& text : seen) {
        if (text.startsWith("Discard the receive of 1,234 bytes from ")) {
            EXPECT_TRUE(text.endsWith("? It cannot be restored afterwards.")) << text.toStdString();
            ++confirmations;
        } else {
            EXPECT_TRUE(text.startsWith("A receive of 1,234 bytes from ")) << text.toStdString();
        }
    }
    EXPECT_EQ(confirmations, row.confirmations);
    EXPECT_EQ(Bytes(link->Memo1), row.restored ? dump : std::string());
    EXPECT_EQ(Kept(), row.kept ? 1u : 0u);
    // Kept and not restored: let go of, so that the next start asks again.
    EXPECT_EQ(TakePendingReceives(Folder()).size(), row.kept && !row.restored ? 1u : 0u);
}

// In these rows Escape and the close button delete nothing: on the first question they act like
// Later, on the confirmation like Cancel. Restoring keeps the file as well, since the lines are
// not saved yet.
INSTANTIATE_TEST_SUITE_P(
    Answers, RestoreAtStart,
    ::testing::Values(
        RestoreCase{"restore", {Hand::Restore}, 0, true, true},
        RestoreCase{"later", {Hand::Later}, 0, false, true},
        RestoreCase{"discard_confirmed", {Hand::Discard, Hand::ConfirmDiscard}, 1, false, false},
        RestoreCase{"discard_declined_then_later",
                    {Hand::Discard, Hand::CancelDiscard, Hand::Later},
                    1,
                    false,
                    true},
        RestoreCase{"discard_declined_then_restore",
                    {Hand::Discard, Hand::CancelDiscard, Hand::Restore},
                    1,
                    true,
                    true},
        RestoreCase{"discard_escaped_then_closed",
                    {Hand::Discard, Hand::Escape, Hand::CloseButton},
                    1,
                    false,
                    true},
        RestoreCase{"escape", {Hand::Escape}, 0, false, true},
        RestoreCase{"close_button", {Hand::CloseButton}, 0, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The window is killed while the instrument is halfway through its dump,
// after the bytes have come and been written to the recovery file.
TEST_F(RecoveryTest, AKillDuringAReceiveLosesNothingThatHadArrived) {
    const std::string dump = Dump(5000);
    const std::size_t sentBeforeTheKill = 3210;
    InstrumentSim sim;
    sim.NoSoftwareFlow();
    // Made before the child starts, as it waits for the port to be set up. After 3,210 of the
    // 5,000 bytes the line stays silent, so the child is still receiving when it is killed.
    HalfPlayer player(sim, dump.substr(0, sentBeforeTheKill));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Only the thread that called fork lives on in the child, so it goes straight to the other
    // program. If that cannot be started, _exit leaves without running this process's destructors
    // or exit handlers a second time.
    if (child == 0) {
        ::execl(QUORVANE_RECOVERY_CHILD, QUORVANE_RECOVERY_CHILD, sim.PortPath().c_str(),
                Folder().c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The file holds every byte sent: they came and are in the system's hands.
    const auto written = [&] {
        for (const std::string& name : FolderEntries(recoveryFolder.path())) {
            if (name.rfind("receive-", 0) != 0) continue;
            // No result or a smaller size means that the bytes are not all written yet, and the
            // loop below looks again.
            const auto bytes = recovery_format::RecordsOf(ReadBytes(recoveryFolder.path() / name));
            if (bytes && bytes->size() == sentBeforeTheKill) return true;
        }
        return false;
    };
    // At most 3,000 looks 10 ms apart, so about 30 seconds before the test gives up.
    for (int i = 0; i < 3000 && !written(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(written()) << "the receiving window never wrote the bytes";
    EXPECT_TRUE(TakePendingReceives(Folder()).empty()) << "offered while its window receives";
    ::kill(child, SIGKILL);
    int status = 0;
    // A killed process can be waited for only after the system has closed its files, so from here
    // on the child no longer holds the receive.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // An ordinary exit would mean that the receive had ended by itself or that the child had never
    // started.
    EXPECT_TRUE(WIFSIGNALED(status));

    boxes.restoreAnswers = {MessageBoxes::RestoreAnswer::Restore};
    // No Restart is needed: the fixture's window has received nothing and serves as the next
    // start.
    link->OfferRecovery();
    ASSERT_EQ(boxes.questions.size(), 1u);
    EXPECT_TRUE(boxes.questions[0].startsWith("A receive of 3,210 bytes from "))
        << boxes.questions[0].toStdString();
    EXPECT_TRUE(Bytes(link->Memo1) == dump.substr(0, sentBeforeTheKill));
}

// ---- quitting during a receive ---------------------------------------------

enum class Quit { ApplicationQuit, ApplicationExit, WindowClose };
struct QuitCase {
    const char* name;
    Quit how;
    bool withBytes;    // some of the dump has come; else still waiting for the first byte
    bool kept = true;  // the recovery folder can be made
};
void PrintTo(const QuitCase& row, std::ostream* out) { *out << row.name; }

class QuitDuringAReceive : public RecoveryTest, public ::testing::WithParamInterface<QuitCase> {};

// No timing: the test must simply come to its end.
TEST_P(QuitDuringAReceive, EndsTheReceiveAndKeepsTheBytes) {
    const QuitCase& row = GetParam();
    const std::string part = row.withBytes ? Dump(700) : std::string();
    TempDir dir;
    if (!row.kept) {
        WriteBytes(dir / "a file", "in place of the data folder");
        link->SetRecoveryFolder(QString::fromStdString(dir / "a file/recovery"));
    }
    InstrumentSim sim;
    sim.NoSoftwareFlow();
    // Stays empty when no bytes are wanted, so the line is silent and the receive waits. Declared
    // after the simulator, the player is joined before the simulator goes.
    std::optional<HalfPlayer> player;
    if (row.withBytes) player.emplace(sim, part);
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    // Long enough that the time-out does not end the receive; the quit or the close has to.
    link->ETimeOut->setText("600");
    window->show();
    // Cancel leaves the window and the recovery file in place for the checks. With exit() the
    // answer stays unused.
    boxes.closeAnswers.push_back(MessageBoxes::CloseAnswer::Cancel);

    bool returned = false;
    bool quitSent = false;
    // Fires in the event loop that runs during the receive, and so can act before Button1Click has
    // returned.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!quitSent) {
            auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
            if (!progress) return;
            // Midway means that all 700 bytes have reached the lines, so the amount to be kept is
            // known exactly; without bytes the dialog's text shows the wait.
            const bool ready = row.withBytes ? Bytes(link->Memo1).size() == part.size()
                                             : progress->labelText().startsWith("Waiting");
            if (!ready) return;
            quitSent = true;
            switch (row.how) {
                case Quit::ApplicationQuit:
                    // The rows with bytes expect quit() to bring the question, as closing the
                    // window does, while exit(0) must end the program without one.
                    QCoreApplication::quit();
                    break;
                case Quit::ApplicationExit:
                    QCoreApplication::exit(0);
                    break;
                case Quit::WindowClose:
                    window->close();
                    break;
            }
            return;
        }
        // The close or the quit has gone on, and what it asked is answered.
        if (returned && (!window->isVisible() || !boxes.closeQuestions.empty()))
            QCoreApplication::exit(0);
    });
    // The click comes from inside exec(), as in the running program, so that quit() and exit()
    // have an outer event loop to end besides the one of the receive.
    QTimer::singleShot(0, [&] {
        link->Button1Click();
        returned = true;
    });
    watcher.start(10);
    QApplication::exec();
    watcher.stop();

    EXPECT_TRUE(returned);
    // In the rows that were still waiting, part is empty and so must the lines be.
    EXPECT_EQ(Bytes(link->Memo1), part) << "the bytes that came are kept";
    // Not even "Port Available" may come, the message a receive shows when it runs to its
    // time-out.
    EXPECT_TRUE(boxes.messages.empty() && boxes.errors.empty())
        << "a report shown while the program quits";
    if (row.kept) {
        EXPECT_TRUE(boxes.warnings.empty());
    } else {
        // The lines the close asks about exist nowhere else: said before it.
        ASSERT_EQ(boxes.warnings.size(), 1u);
        EXPECT_TRUE(boxes.warnings[0].startsWith(
            QString::fromStdString("The received bytes are not kept against a crash: Cannot "
                                   "create folder \"" +
                                   dir / "a file/recovery\": ")))
            << boxes.warnings[0].toStdString();
    }
    // A receive that got no byte leaves no file. With bytes the file is there, as the close was
    // answered with Cancel or nothing was asked.
    EXPECT_EQ(Kept(), row.withBytes && row.kept ? 1u : 0u);
    if (row.how == Quit::ApplicationExit) {
        EXPECT_TRUE(boxes.closeQuestions.empty());
    } else if (row.withBytes) {
        // The close, or the quit, goes on once the receive has ended.
        EXPECT_EQ(boxes.closeQuestions.size(), 1u);
    }
    if (row.withBytes && row.kept) {
        // Neither the quit nor the cancelled close saved or discarded anything, so the next start
        // must offer all 700 bytes.
        Restart();
        boxes.restoreAnswers = {MessageBoxes::RestoreAnswer::Restore};
        link->OfferRecovery();
        EXPECT_TRUE(Bytes(link->Memo1) == part);
    }
}

// Each of the three ways to end is run both waiting and midway. Only the two rows named not_kept
// set kept to false; the others take its default.
INSTANTIATE_TEST_SUITE_P(
    Quits, QuitDuringAReceive,
    ::testing::Values(QuitCase{"application_quit_while_waiting", Quit::ApplicationQuit, false},
                      QuitCase{"application_quit_midway", Quit::ApplicationQuit, true},
                      QuitCase{"application_exit_while_waiting", Quit::ApplicationExit, false},
                      QuitCase{"application_exit_midway", Quit::ApplicationExit, true},
                      QuitCase{"window_close_while_waiting", Quit::WindowClose, false},
                      QuitCase{"window_close_midway", Quit::WindowClose, true},
                      QuitCase{"application_quit_midway_not_kept", Quit::ApplicationQuit, true,
                               false},
                      QuitCase{"window_close_midway_not_kept", Quit::WindowClose, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
