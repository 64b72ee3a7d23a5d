#pragma once
// What the window tests share: the application object, dialogs that answer
// from a script, message boxes that record, and a temporary folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QString>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Dialogs.h"
#include "TestFiles.h"
#include "TextArea.h"
#include "UFTotalLink.h"
#include "UFmain.h"

#ifndef _WIN32
#include "InstrumentSim.h"
#endif

inline void EnsureApplication() {
    static int argc = 1;
    static char name[] = "app_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

// Answers each question with the next scripted answer; nullopt is a cancel.
class ScriptedDialogs : public FileDialogs {
  public:
    struct SaveQuestion {
        QString suffix;
        QString filter;
    };
    std::deque<std::optional<QString>> answers;
    std::vector<SaveQuestion> saveQuestions;
    int openQuestions = 0;

    std::optional<QString> AskSaveFileName(const QString& suffix, const QString& filter) override {
        saveQuestions.push_back({suffix, filter});
        return Next();
    }
    std::optional<QString> AskOpenFileName() override {
        ++openQuestions;
        return Next();
    }

  private:
    std::optional<QString> Next() {
        std::optional<QString> answer;
        if (!answers.empty()) {
            answer.swap(answers.front());
            answers.pop_front();
        }
        return answer;
    }
};

#ifndef _WIN32
// Plays `dump` into the line once the window has set the port up.
class Player {
  public:
    Player(InstrumentSim& sim, std::string dump)
        : m_thread([&sim, dump = std::move(dump), this] {
              if (sim.WaitForSetUp(&m_stop)) sim.Play(dump, 0, {}, &m_stop);
          }) {}
    ~Player() {
        m_stop = true;
        m_thread.join();
    }

  private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
#endif

class RecordingBoxes : public MessageBoxes {
  public:
    std::vector<QString> messages;
    std::vector<QString> warnings;
    std::vector<QString> errors;
    // The questions asked, and the answers to give: Later, a declined
    // confirmation and Cancel when none is left.
    std::vector<QString> questions;
    std::deque<RestoreAnswer> restoreAnswers;
    std::vector<QString> discardQuestions;
    std::deque<bool> discardConfirmations;
    std::vector<QString> closeQuestions;
    std::deque<CloseAnswer> closeAnswers;
    void ShowMessage(const QString& text) override { messages.push_back(text); }
    void ShowWarning(const QString& text) override { warnings.push_back(text); }
    void ShowError(const QString& text) override { errors.push_back(text); }
    RestoreAnswer AskRestore(const QString& text) override {
        questions.push_back(text);
        if (restoreAnswers.empty()) return RestoreAnswer::Later;
        const RestoreAnswer answer = restoreAnswers.front();
        restoreAnswers.pop_front();
        return answer;
    }
    bool ConfirmDiscard(const QString& text) override {
        discardQuestions.push_back(text);
        if (discardConfirmations.empty()) return false;
        const bool answer = discardConfirmations.front();
        discardConfirmations.pop_front();
        return answer;
    }
    CloseAnswer AskBeforeClose(const QString& text) override {
        closeQuestions.push_back(text);
        if (closeAnswers.empty()) return CloseAnswer::Cancel;
        const CloseAnswer answer = closeAnswers.front();
        closeAnswers.pop_front();
        return answer;
    }
};

// A fresh main window per test, its link panel answering through the scripted
// dialogs and recording its message boxes.
class WindowFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { EnsureApplication(); }
    void SetUp() override {
        window = std::make_unique<TFQuorvane>();
        // The window took the code page of whatever locale the test runs in.
        SetAreaCodePage(1252);
        link = window->FTotalLink1;
        link->SetFileDialogs(&dialogs);
        link->SetMessageBoxes(&boxes);
        // Each test keeps its receives apart from the others'.
        link->SetRecoveryFolder(QString::fromStdString(recoveryFolder.path().string()));
    }
    std::string Bytes(QPlainTextEdit* area) { return AreaBytes(*area, "area", "saved"); }

    TempFolder recoveryFolder{"quorvane-recovery"};
    ScriptedDialogs dialogs;
    RecordingBoxes boxes;
    std::unique_ptr<TFQuorvane> window;
    TFTotalLink* link = nullptr;
};

// Runs the event loop until `done` holds or ten seconds have passed; gives
// whether it holds. For what the window does on a timer of its own.
template <class Predicate>
bool WaitUntil(Predicate done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

// A fresh folder for a window test's files.
class TempDir : public TempFolder {
  public:
    TempDir() : TempFolder("quorvane-app") {}
};
