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
    // they come. Throws InvalidTimeOut before anything is opened or shown.
    LinkOutcome Receive(const LinkSettings& settings, const std::string& timeOutText,
                        QPlainTextEdit& area);

    // SendUpload of the three texts; the dialog counts the bytes sent.
    LinkOutcome Send(const LinkSettings& settings, const std::string& timeOutText,
                     const std::string& header, const std::string& uploadText,
                     const std::string& trailer);

    // Runs `work` on a worker thread behind the dialog; returns once it has
    // ended, rethrowing what it threw. Every 50 ms, `drain` takes what the
    // work has handed over and `poll` gives the dialog's text; `drain` runs
    // once more at the end. Cancel, Escape and the close button set `cancel`;
    // the dialog stays until the work has stopped.
    void Run(const std::function<void()>& work, const std::function<QString()>& poll,
             std::atomic<bool>& cancel, const std::function<void()>& drain);

  private:
    QWidget* m_parent;
    QWidget* m_busy;
};

// Shows `report` in the box its severity calls for.
void ShowLinkReport(MessageBoxes& boxes, const LinkReport& report);
