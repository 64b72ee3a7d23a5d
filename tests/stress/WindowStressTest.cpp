// The window under faults and load: the line breaking off in the middle of a
// receive or a transmission, odd time-out texts, and a dump of tens of
// megabytes through the received lines and back out to a raw file.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "Dialogs.h"
#include "InstrumentSim.h"
#include "OutputFile.h"
#include "SerialLink.h"
#include "StoppingThread.h"
#include "StressSupport.h"
#include "TextArea.h"
#include "TimeOutTexts.h"
#include "UFTotalLink.h"
#include "UFmain.h"

namespace {

using namespace stress;

std::string LinesOf(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += "08TP            P" + std::to_string(1000 + i) +
                "1234.567        2345.678        345.678         CODE\r\n";
    return text;
}

// The port has taken every byte off the line: what has not reached the area
// yet waits in the receive's buffer for the read to end.
bool LineIsEmpty(InstrumentSim& sim) {
    int queued = 0;
    return ioctl(sim.PortFd(), FIONREAD, &queued) == 0 && queued == 0;
}

class WindowStress : public WindowFixture {
  protected:
    void SetPort(const std::string& port) {
        link->ComboBox1->setEditText(QString::fromStdString(port));
    }

    TempFolder dir;
};

// ---- the line breaks off ---------------------------------------------------

TEST_F(WindowStress, UnpluggedMidDumpKeepsWhatArrivedAndSaysTheLinkBroke) {
    InstrumentSim sim;
    sim.NoSoftwareFlow();
    const std::string dump = LinesOf(2500);
    SetPort(sim.PortPath());
    // Long enough that silence never ends this receive: the unplugging does.
    link->ETimeOut->setText("30");
    link->Memo1->setPlainText("earlier\n");

    // The instrument goes once it has sent everything: two full reads are on
    // the screen and the rest is in the read that is waiting for more.
    QTimer unplug;
    QObject::connect(&unplug, &QTimer::timeout, [&] {
        if (Bytes(link->Memo1).size() >= 9 + 2000 && LineIsEmpty(sim)) {
            unplug.stop();
            sim.CloseLine();
        }
    });
    unplug.start(10);
    {
        Player player(sim, dump);
        link->Button1Click();
    }
    ASSERT_EQ(boxes.warnings.size(), 1u);
    EXPECT_EQ(boxes.warnings[0].toStdString(),
              "Port Available\n\nThe link on \"" + sim.PortPath() + "\" broke off after " +
                  std::to_string(dump.size()) + " bytes: the device has gone.");
    EXPECT_TRUE(boxes.messages.empty());
    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_TRUE(Bytes(link->Memo1) == "earlier\r\n" + dump);
    EXPECT_TRUE(LockIsFree(sim.PortFd()));
    EXPECT_TRUE(link->Panel1->isEnabled());

    // What arrived can be saved.
    dialogs.answers.push_back(QString::fromStdString(dir / "raw.txt"));
    link->Button2Click();
    EXPECT_TRUE(ReadWholeFile(dir / "raw.txt") == "earlier\r\n" + dump);
}

TEST_F(WindowStress, UnpluggedMidUploadSaysTheLinkBrokeAndKeepsTheTexts) {
    InstrumentSim sim;
    SetPort(sim.PortPath());
    link->ETimeOut->setText("30");
    // More than the line holds, so that the transmission is still going when
    // the instrument goes.
    link->Memo2->setPlainText(BytesToAreaText(LinesOf(400000)));
    const std::string header = Bytes(link->mStarter);
    const std::string lines = Bytes(link->Memo2);
    const std::string trailer = Bytes(link->mEnder);
    const std::string frame = BuildUploadFrame(header, lines, trailer);

    constexpr std::size_t kTakenBeforeUnplug = 100000;
    std::string taken;
    StoppingThread instrument([&](const std::atomic<bool>* stop) {
        if (!sim.WaitForSetUp(stop)) return;
        char buffer[4096];
        while (taken.size() < kTakenBeforeUnplug && !*stop) {
            pollfd p{sim.LineFd(), POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0 || !(p.revents & POLLIN)) break;
            const ssize_t got = ::read(sim.LineFd(), buffer, sizeof buffer);
            if (got <= 0) break;
            taken.append(buffer, static_cast<std::size_t>(got));
        }
        sim.CloseLine();
    });
    link->Button7Click();
    instrument.Join();

    EXPECT_TRUE(boxes.messages.empty());
    ASSERT_EQ(boxes.errors.size(), 1u);
    const QString error = boxes.errors[0];
    const QRegularExpression shape(QStringLiteral(
        "^The transmission to \"(.*)\" broke off after (\\d+) of (\\d+) bytes: the device has "
        "gone.$"));
    const QRegularExpressionMatch match = shape.match(error);
    ASSERT_TRUE(match.hasMatch()) << error.toStdString();
    EXPECT_EQ(match.captured(1).toStdString(), sim.PortPath());
    const std::size_t sent = match.captured(2).toULongLong();
    EXPECT_EQ(match.captured(3).toULongLong(), frame.size());
    EXPECT_GE(sent, taken.size());
    EXPECT_LT(sent, frame.size());
    ASSERT_GE(taken.size(), kTakenBeforeUnplug);
    EXPECT_TRUE(frame.compare(0, taken.size(), taken) == 0) << "not the start of the frame";

    EXPECT_TRUE(Bytes(link->mStarter) == header);
    EXPECT_TRUE(Bytes(link->Memo2) == lines);
    EXPECT_TRUE(Bytes(link->mEnder) == trailer);
    EXPECT_TRUE(LockIsFree(sim.PortFd()));
    EXPECT_TRUE(link->Panel1->isEnabled());
}

// ---- time-out texts --------------------------------------------------------

TEST_F(WindowStress, TimeOutsOutsideTheRangeStopBothCommandsBeforeThePortOpens) {
    InstrumentSim sim;
    LineRecorder line(sim.LineFd());
    SetPort(sim.PortPath());
    for (const BadTimeOut& row : kBadTimeOuts) {
        SCOPED_TRACE(row.text);
        boxes.errors.clear();
        link->ETimeOut->setText(row.text);
        link->Button1Click();
        link->Button7Click();
        ASSERT_EQ(boxes.errors.size(), 2u);
        const std::string message = std::string(row.message) + "\nIn the TimeOut box.";
        EXPECT_EQ(boxes.errors[0].toStdString(), message);
        EXPECT_EQ(boxes.errors[1].toStdString(), message);
        EXPECT_TRUE(boxes.messages.empty());
        // Never set up: the port keeps its cooked settings.
        EXPECT_TRUE(sim.PortSettings().c_lflag & ICANON);
        EXPECT_TRUE(PortOpensAgain(sim.PortPath()));
    }
    EXPECT_TRUE(link->Memo1->document()->isEmpty());
    EXPECT_EQ(line.Stop(), "");
}

// Leading blanks are allowed before the number: " 5" is five seconds.
TEST_F(WindowStress, TimeOutWithALeadingBlankWorksForBothCommands) {
    InstrumentSim sim;
    sim.NoSoftwareFlow();
    SetPort(sim.PortPath());
    link->ETimeOut->setText(" 5");
    {
        LineRecorder line(sim.LineFd());
        link->Button7Click();
        EXPECT_TRUE(boxes.errors.empty());
        ASSERT_EQ(boxes.messages.size(), 1u);
        EXPECT_EQ(boxes.messages[0], "Sent 1349 bytes, 13 records");
        boxes.messages.clear();
        const std::string frame =
            BuildUploadFrame(DefaultUploadHeader(), DefaultUploadLines(), DefaultUploadTrailer());
        EXPECT_TRUE(line.WaitForBytes(frame.size()) == frame);
    }
    EXPECT_TRUE(PortOpensAgain(sim.PortPath()));

    // The receive takes the dump; the operator cancels rather than wait out
    // the five seconds of silence, and the bytes of the read under way stay.
    sim.ResetPortSettings();
    sim.NoSoftwareFlow();
    const std::string dump = LinesOf(1500);
    QTimer operatorHand;
    QObject::connect(&operatorHand, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress && Bytes(link->Memo1).size() >= 1000 && LineIsEmpty(sim)) {
            operatorHand.stop();
            progress->findChild<QPushButton*>()->click();
        }
    });
    operatorHand.start(10);
    {
        Player player(sim, dump);
        link->Button1Click();
    }
    ASSERT_EQ(boxes.warnings.size(), 1u);
    EXPECT_EQ(boxes.warnings[0].toStdString(),
              "Port Available\n\nThe receive was cancelled after " + std::to_string(dump.size()) +
                  " bytes.");
    EXPECT_TRUE(Bytes(link->Memo1) == dump);
    EXPECT_TRUE(PortOpensAgain(sim.PortPath()));
}

// ---- a big dump ------------------------------------------------------------

// Every byte but NUL arrives, line breaks as they came, and the raw file
// gives back exactly what the area holds.
TEST_F(WindowStress, BigDumpFromAFileArrivesWholeAndSavesRaw) {
    const std::string dump = StressDump(StressBytes());
    const std::string port = dir / "dump.bin";
    WriteWholeFile(port, dump);
    SetPort(port);
    window->show();
    link->Button1Click();
    const std::size_t nulBytes = dump.size() - WithoutNul(dump).size();
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0].toStdString(), "Port Available\n\n" + std::to_string(nulBytes) +
                                                   " NUL bytes were left out of the dump.");
    EXPECT_TRUE(boxes.errors.empty());

    const std::string expected = WithoutNul(dump);
    {
        const std::string got = Bytes(link->Memo1);
        EXPECT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << FirstDifference(got, expected);
    }

    // The long line is drawn like any other.
    QTextBlock longest = link->Memo1->document()->begin();
    for (QTextBlock b = longest; b.isValid(); b = b.next())
        if (b.length() > longest.length()) longest = b;
    EXPECT_GE(longest.length(), static_cast<int>(dump.size() / 6));
    QTextCursor inLongLine(longest);
    inLongLine.setPosition(longest.position() + longest.length() / 2);
    link->Memo1->setTextCursor(inLongLine);
    link->Memo1->ensureCursorVisible();
    EXPECT_FALSE(link->Memo1->viewport()->grab().isNull());

    dialogs.answers.push_back(QString::fromStdString(dir / "raw.txt"));
    link->Button2Click();
    EXPECT_TRUE(boxes.errors.empty());
    const std::string saved = ReadWholeFile(dir / "raw.txt");
    EXPECT_TRUE(saved == expected) << FirstDifference(saved, expected);
}

}  // namespace
