#pragma once
// The receive and the transmission as the window runs them: on a worker
// thread, behind a modal progress dialog with a Cancel button, the window
// thread drawing the dialog and the received lines as the bytes come.

#include <QString>
#include <atomic>
#include <functional>
#include <string>

#include "LinkOutcome.h"
#include "SerialLink.h"

class MessageBoxes;
class QPlainTextEdit;
class QWidget;

class LinkProgress {
  public:
    // The dialog is centred on `parent`; `busy` (may be nullptr) is disabled
    // while the work runs.
    LinkProgress(QWidget* parent, QWidget* busy) : m_parent(parent), m_busy(busy) {}

    // ReceiveDump into the end of `area`. The dialog names the device while it
    // waits for the first byte, then counts the bytes; the area shows them as
    // they come. `alsoTo`, if given, gets each chunk too, as it comes, on the
    // worker thread. Throws InvalidTimeOut before anything is opened or shown.
    LinkOutcome Receive(const LinkSettings& settings, const std::string& timeOutText,
                        QPlainTextEdit& area, const ChunkSink& alsoTo = {});

    // SendUpload of the three texts; the dialog counts the bytes sent.
    LinkOutcome Send(const LinkSettings& settings, const std::string& timeOutText,
                     const std::string& header, const std::string& uploadText,
                     const std::string& trailer);

    // Runs `work` on a worker thread behind the dialog; returns once it has
    // ended, rethrowing what it threw. Every 50 ms, `drain` takes what the
    // work has handed over and `poll` gives the dialog's text; `drain` runs
    // once more at the end. Cancel, Escape and the close button set `cancel`;
    // the dialog stays until the work has stopped. When the application
    // quits meanwhile (its event loops end), the work is cancelled.
    void Run(const std::function<void()>& work, const std::function<QString()>& poll,
             std::atomic<bool>& cancel, const std::function<void()>& drain);

    // Asks the work that runs to stop, as the Cancel button does.
    void Cancel();
    // The application's event loops ended while the work ran: the work was
    // cancelled, and no event loop runs any more to show a message in.
    bool Interrupted() const { return m_interrupted; }
    // The application was asked to quit while the work ran: the work was
    // cancelled; the caller asks again once it has ended.
    bool QuitRequested() const { return m_quitRequested; }

  private:
    QWidget* m_parent;
    QWidget* m_busy;
    std::atomic<bool>* m_cancel = nullptr;
    bool m_interrupted = false;
    bool m_quitRequested = false;
};

// Shows `report` in the box its severity calls for.
void ShowLinkReport(MessageBoxes& boxes, const LinkReport& report);
