#include "LinkProgress.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <exception>
#include <mutex>
#include <thread>

#include "Dialogs.h"
#include "TextArea.h"

namespace {

// Cancel, Escape and the close button only ask the work to stop; the dialog
// goes when the work has.
class LinkProgressDialog : public QProgressDialog {
  public:
    using QProgressDialog::QProgressDialog;

  protected:
    void reject() override { emit canceled(); }
    void closeEvent(QCloseEvent* event) override {
        emit canceled();
        event->ignore();
    }
};

QString FromBytes(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

void LinkProgress::Run(const std::function<void()>& work, const std::function<QString()>& poll,
                       std::atomic<bool>& cancel, const std::function<void()>& drain) {
    LinkProgressDialog dialog(m_parent);
    dialog.setWindowTitle(kMessageTitle);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setRange(0, 0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setLabelText(poll());
    QObject::disconnect(&dialog, &QProgressDialog::canceled, &dialog, &QProgressDialog::cancel);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] { cancel = true; });

    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, &dialog, [&] {
        drain();
        dialog.setLabelText(poll());
    });

    std::exception_ptr failure;
    if (m_busy) m_busy->setEnabled(false);
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    dialog.show();
    ticker.start();
    loop.exec();
    worker.join();
    ticker.stop();
    // Everything the worker handed over is shown before anything else is.
    drain();
    dialog.hide();
    if (m_busy) m_busy->setEnabled(true);
    if (failure) std::rethrow_exception(failure);
}

LinkOutcome LinkProgress::Receive(const LinkSettings& settings, const std::string& timeOutText,
                                  QPlainTextEdit& area) {
    LinkTimeOutSeconds(timeOutText);
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> received{0};
    std::mutex pendingLock;
    std::string pending;
    ChunkAppender appender(area);
    // The worker only queues; the window appends what has come at each tick,
    // so a fast source makes few large appends, and a slow one shows its
    // bytes within a tick of their coming.
    auto drain = [&] {
        std::string chunk;
        {
            std::lock_guard<std::mutex> guard(pendingLock);
            chunk.swap(pending);
        }
        appender.Append(chunk);
    };
    auto onChunk = [&](std::string_view chunk) {
        {
            std::lock_guard<std::mutex> guard(pendingLock);
            pending.append(chunk);
        }
        received += chunk.size();
    };
    LinkOutcome outcome;
    Run([&] { outcome = ReceiveDump(settings, timeOutText, onChunk, &cancel); },
        [&] { return FromBytes(ReceiveProgressText(settings.PortName, received.load())); }, cancel,
        drain);
    return outcome;
}

LinkOutcome LinkProgress::Send(const LinkSettings& settings, const std::string& timeOutText,
                               const std::string& header, const std::string& uploadText,
                               const std::string& trailer) {
    LinkTimeOutSeconds(timeOutText);
    std::atomic<bool> cancel{false};
    std::atomic<std::uint64_t> sent{0};
    const std::uint64_t total = BuildUploadFrame(header, uploadText, trailer).size();
    LinkOutcome outcome;
    Run(
        [&] {
            outcome = SendUpload(
                settings, timeOutText, header, uploadText, trailer,
                [&](std::uint64_t done, std::uint64_t) { sent = done; }, &cancel);
        },
        [&] { return FromBytes(SendProgressText(settings.PortName, sent.load(), total)); }, cancel,
        [] {});
    return outcome;
}

void ShowLinkReport(MessageBoxes& boxes, const LinkReport& report) {
    const QString text = FromBytes(report.Text());
    switch (report.severity) {
        case LinkSeverity::Information:
            boxes.ShowMessage(text);
            return;
        case LinkSeverity::Warning:
            boxes.ShowWarning(text);
            return;
        case LinkSeverity::Error:
            boxes.ShowError(text);
            return;
    }
}
