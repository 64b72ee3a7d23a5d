// The link panel's progress dialog against the simulated instrument: what it
// says while it waits and while a slow dump comes in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "InstrumentSim.h"
#include "LineDialog.h"
#include "StoppingThread.h"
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
    StoppingThread instrument([&](const std::atomic<bool>* stop) {
        if (!sim.WaitForSetUp(stop)) return;
        while (!waitingSeen && !*stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!*stop) sim.Play(dump, 600, {}, stop);
    });
    link->Button1Click();
    instrument.Join();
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
    // Seen once under load in the sanitizer build: no message at all. What
    // the receive said instead tells why, should it come again.
    auto said = [](const std::vector<QString>& texts) {
        QString all;
        for (const QString& text : texts) all += "\"" + text + "\" ";
        return all.toStdString();
    };
    ASSERT_EQ(boxes.messages.size(), 1u)
        << "warnings: " << said(boxes.warnings) << "errors: " << said(boxes.errors)
        << "bytes shown: " << Bytes(link->Memo1).size() << " of " << dump.size();
    EXPECT_EQ(boxes.messages[0], "Port Available");
    EXPECT_TRUE(Bytes(link->Memo1) == dump);
}

// The operator chooses 7 data bits, even parity, 2 stop bits and XON/XOFF in
// the "Line…" dialog: the button says so, the choice outlives the window, and
// an instrument at 7E2 comes in byte for byte.
TEST_F(LinkPanelTest, LineChosenInTheDialogIsKeptAndUsed) {
    struct Restore {
        ~Restore() { SaveLineChoice(LinkSettings()); }
    } restore;
    SaveLineChoice(LinkSettings());
    EXPECT_EQ(link->lineButton->text(), QStringLiteral("Line 8-1"));
    EXPECT_EQ(link->lineButton->toolTip(),
              "8 data bits, parity as the port has it, 1 stop bit, no flow control");

    bool answered = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<LineDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        EXPECT_EQ(dialog->Parity->currentText(), "as the port has it");
        dialog->DataBits->setCurrentText("7");
        dialog->Parity->setCurrentText("even");
        dialog->StopBits->setCurrentText("2");
        dialog->Flow->setCurrentText("XON/XOFF");
        answered = true;
        dialog->accept();
    });
    link->lineButton->click();
    ASSERT_TRUE(answered);
    EXPECT_EQ(link->lineButton->text(), QStringLiteral("Line 7E2 XON/XOFF"));
    EXPECT_LE(link->lineButton->sizeHint().width(), link->lineButton->width()) << "caption cut";
    EXPECT_EQ(link->lineButton->toolTip(),
              "7 data bits, even parity, 2 stop bits, XON/XOFF flow control");

    // A later start of the program finds the choice.
    TFTotalLink later;
    EXPECT_EQ(LineSettingsText(later.CurrentLinkSettings()), "7E2 XON/XOFF");

    InstrumentSim sim;
    sim.SetLine(ParseSimLine("7E2"), ParseSimLine("7E2"));
    std::string dump;
    while (dump.size() < 1500) dump += DefaultUploadLines();
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    link->ETimeOut->setText("1");
    termios seen{};
    StoppingThread instrument([&](const std::atomic<bool>* stop) {
        if (!sim.WaitForSetUp(stop)) return;
        seen = sim.PortSettings();
        sim.Play(dump, 0, {}, stop);
    });
    link->Button1Click();
    instrument.Join();
    EXPECT_TRUE(seen.c_cflag & CSTOPB);
    EXPECT_TRUE(seen.c_iflag & IXON);
    // A pseudo-terminal takes neither 7 data bits nor parity.
    EXPECT_TRUE(boxes.messages.empty());
    ASSERT_EQ(boxes.warnings.size(), 1u);
    EXPECT_EQ(boxes.warnings[0],
              "Port Available\n\nThe port did not take 7 data bits, even parity: the line may "
              "be read wrong.");
    EXPECT_TRUE(Bytes(link->Memo1) == dump);
    EXPECT_EQ(link->lineButton->text(), QStringLiteral("Line 7E2 XON/XOFF"));

    // Cancel leaves the choice as it was.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<LineDialog*>(QApplication::activeModalWidget())) {
            dialog->DataBits->setCurrentText("8");
            dialog->reject();
        }
    });
    link->lineButton->click();
    EXPECT_EQ(LineSettingsText(link->CurrentLinkSettings()), "7E2 XON/XOFF");
}

// The line read back after a receive on a pseudo-terminal: RTS/CTS 7E2 is
// said not to be taken in part, once; parity left to the port is named on
// the line button until the choice changes.
TEST_F(LinkPanelTest, LineThePortDidNotTakeIsSaidAndThePortsParityShown) {
    struct Restore {
        ~Restore() { SaveLineChoice(LinkSettings()); }
    } restore;
    InstrumentSim sim;
    sim.NoSoftwareFlow();
    link->ComboBox1->setEditText(QString::fromStdString(sim.PortPath()));
    link->ETimeOut->setText("1");
    const std::string dump = DefaultUploadLines();
    auto receive = [&] {
        sim.ResetPortSettings();
        StoppingThread instrument([&](const std::atomic<bool>* stop) {
            if (!sim.WaitForSetUp(stop)) return;
            sim.Play(dump, 0, {}, stop);
        });
        link->Button1Click();
        instrument.Join();
    };

    LinkSettings line;
    line.DataBits = 7;
    line.Parity = LinkParity::Even;
    line.StopBits = 2;
    line.Flow = LinkFlow::RtsCts;
    link->SetLineChoice(line);
    receive();
    EXPECT_TRUE(boxes.messages.empty());
    ASSERT_EQ(boxes.warnings.size(), 1u);
    EXPECT_EQ(boxes.warnings[0],
              "Port Available\n\nThe port did not take 7 data bits, even parity: the line may "
              "be read wrong.");
    EXPECT_EQ(link->lineButton->text(), QStringLiteral("Line 7E2 RTS/CTS"));

    link->SetLineChoice(LinkSettings());
    boxes.warnings.clear();
    receive();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "Port Available");
    EXPECT_TRUE(boxes.warnings.empty());
    // "(none, as the port had it)" is wider than the button's place.
    EXPECT_EQ(link->lineButton->text(), QStringLiteral("Line 8-1 (none)"));
    EXPECT_LE(link->lineButton->sizeHint().width(), link->lineButton->width()) << "caption cut";
    EXPECT_EQ(link->lineButton->toolTip(),
              "8 data bits, parity as the port has it (none), 1 stop bit, no flow control");

    // Another choice: what the port had is not known for it.
    link->SetLineChoice(LinkSettings());
    EXPECT_EQ(link->lineButton->text(), QStringLiteral("Line 8-1"));
    EXPECT_EQ(link->lineButton->toolTip(),
              "8 data bits, parity as the port has it, 1 stop bit, no flow control");
}

}  // namespace
