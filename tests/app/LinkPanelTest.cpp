// The link panel's progress dialog against the simulated instrument: what it
// says while it waits and while a slow dump comes in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "InstrumentSim.h"
#include "UFTotalLink.h"

namespace {

class LinkPanelTest : public WindowFixture {};

// A dump of under 1000 bytes at 600 bytes a second is one read of about half
// a second: the dialog and the received lines must move before it ends.
TEST_F(LinkPanelTest, ProgressNamesThePortWhileWaitingThenShowsTheBytesAsTheyCome) {
    InstrumentSim sim;
    std::string dump;
    for (int i = 0; dump.size() < 600; ++i) dump += "08TP slow line " + std::to_string(i) + "\r\n";
    const QString port = QString::fromStdString(sim.PortPath());
    link->ComboBox1->setEditText(port);
    link->ETimeOut->setText("1");

    struct Seen {
        QString label;
        std::size_t shown;  // bytes in the received lines
    };
    std::vector<Seen> seen;
    std::atomic<bool> waitingSeen{false};
    std::atomic<bool> stop{false};
    const QString waiting = QStringLiteral("Waiting for the instrument on \"%1\"").arg(port);
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (!progress) return;
        seen.push_back({progress->labelText(), Bytes(link->Memo1).size()});
        if (seen.back().label == waiting) waitingSeen = true;
    });
    watcher.start(20);
    // The instrument starts once the operator has seen the dialog waiting.
    std::thread instrument([&] {
        if (!sim.WaitForSetUp(&stop)) return;
        while (!waitingSeen && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!stop) sim.Play(dump, 600, {}, &stop);
    });
    link->Button1Click();
    stop = true;
    instrument.join();
    watcher.stop();

    EXPECT_TRUE(waitingSeen);
    const QString receiving = QStringLiteral("Receiving from \"%1\": ").arg(port);
    bool movedMidway = false;
    for (const Seen& s : seen) {
        if (s.shown == 0 || s.shown >= dump.size()) continue;
        EXPECT_TRUE(s.label.startsWith(receiving)) << s.label.toStdString();
        movedMidway = true;
    }
    EXPECT_TRUE(movedMidway) << "the received lines stayed still until the read ended";
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "Port Available");
    EXPECT_TRUE(Bytes(link->Memo1) == dump);
}

}  // namespace
