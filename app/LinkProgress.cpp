#include "LinkProgress.h"

#include <QCloseEvent>
#include <QCoreApplication>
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

// Sees the application's quit requests go by.
class QuitWatch : public QObject {
  public:
    explicit QuitWatch(std::function<void()> onQuit) : m_onQuit(std::move(onQuit)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) m_onQuit();
        return false;
    }

  private:
    std::function<void()> m_onQuit;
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

    // A quit asks the work to stop; the window then closes as it would.
    QuitWatch quitWatch([&] {
        m_quitRequested = true;
        cancel = true;
    });
    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, &dialog, [&] {
        drain();
        dialog.setLabelText(poll());
    });

    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    if (m_busy) m_busy->setEnabled(false);
    m_cancel = &cancel;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    // Whatever ends this call, a throw out of the event loop included, the
    // work is stopped and joined first: a joinable thread would end the
    // program, and the window is given back.
    struct StopAndJoin {
        LinkProgress& self;
        std::atomic<bool>& cancel;
        std::thread& worker;
        ~StopAndJoin() {
            cancel = true;
            if (worker.joinable()) worker.join();
            self.m_cancel = nullptr;
            if (self.m_busy) self.m_busy->setEnabled(true);
        }
    } stopAndJoin{*this, cancel, worker};
    dialog.show();
    ticker.start();
    loop.exec();
    // The loop also ends when the application quits: the work must not
    // hold the quit until the instrument falls silent.
    if (!finished) {
        m_interrupted = true;
        cancel = true;
    }
    worker.join();
    ticker.stop();
    // Everything the worker handed over is shown before anything else is.
    drain();
    dialog.hide();
    if (failure) std::rethrow_exception(failure);
}

void LinkProgress::Cancel() {
    if (m_cancel) *m_cancel = true;
}

LinkOutcome LinkProgress::Receive(const LinkSettings& settings, const std::string& timeOutText,
                                  QPlainTextEdit& area, const ChunkSink& alsoTo) {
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
        if (alsoTo) alsoTo(chunk);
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
