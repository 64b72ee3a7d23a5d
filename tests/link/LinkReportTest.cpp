// The operator's words for each way a receive or a transmission ends: what the
// window shows in its box and quorvane-cli prints.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "LinkOutcome.h"
#include "SerialPort.h"
#include "TestFiles.h"

namespace {

// Checks, against literal text, the words made from a finished LinkOutcome, from a running
// transfer and from a refused port open. Outcome sets the direction, the end and the port and
// leaves the other fields at their defaults; the rows of ReportRows then fill in what their case
// needs. The parameterised test passes each row's outcome to LinkReportOf and compares severity
// and whole text. The tests after it call the progress functions directly and open a file that has
// no permissions, so no serial hardware is needed.
LinkOutcome Outcome(LinkDirection direction, LinkEnd end, std::string port = "/dev/pts/7") {
    LinkOutcome o;
    o.direction = direction;
    o.end = end;
    o.portName = std::move(port);
    return o;
}

// One case of the table. The name also becomes the last part of the test's name, so it must be
// unique and hold only letters, digits and underscores; the text is the whole report, headline and
// detail together.
struct ReportRow {
    const char* name;
    LinkOutcome outcome;
    LinkSeverity severity;
    std::string text;
};
// GoogleTest finds this by argument lookup and uses it in failure messages; without it the row
// would be printed as raw bytes.
void PrintTo(const ReportRow& row, std::ostream* out) { *out << row.name; }

// The expected texts fix the order of the paragraphs: headline, how the transfer ended, line
// settings, line errors, dropped NUL bytes. A blank line parts two paragraphs, a single newline
// two sentences of the same one. A change of wording in the report has to be made here as well.
std::vector<ReportRow> ReportRows() {
    using D = LinkDirection;
    using E = LinkEnd;
    std::vector<ReportRow> rows;
    rows.push_back({"ReceiveCompleted", Outcome(D::Receive, E::Completed),
                    LinkSeverity::Information, "Port Available"});
    {
        LinkOutcome o = Outcome(D::Receive, E::Completed);
        o.bytes = 1498;
        // Dropped NUL bytes add a sentence but leave the severity at Information. The 1498 bytes
        // received do not appear in the text.
        o.nulBytesDropped = 2;
        rows.push_back({"ReceiveCompletedWithNulBytes", o, LinkSeverity::Information,
                        "Port Available\n\n2 NUL bytes were left out of the dump."});
    }
    {
        // The number in a COM name is one higher than that of its device: COM2 is /dev/ttyS1. The
        // name is quoted as given, with its colon.
        LinkOutcome o = Outcome(D::Receive, E::NotAvailable, "COM2:");
        o.reason = "No such file or directory";
        // The port is named once: no "COM2:: /dev/ttyS1:".
        rows.push_back({"ReceiveNotAvailableNamesTheDevice", o, LinkSeverity::Warning,
                        "Port not Available\n\nCannot open port \"COM2:\" (/dev/ttyS1): No such "
                        "file or directory"});
    }
    {
        LinkOutcome o = Outcome(D::Receive, E::NotAvailable, "/dev/ttyUSB0");
        o.reason = "Permission denied";
        // The advice goes on its own line straight after the reason, and brings its own full stop.
        o.advice =
            "Add your user to the dialout group (sudo usermod -aG dialout $USER) and log in "
            "again.";
        rows.push_back({"ReceiveRefusedSaysHowToGetAccess", o, LinkSeverity::Warning,
                        "Port not Available\n\nCannot open port \"/dev/ttyUSB0\": Permission "
                        "denied\nAdd your user to the dialout group (sudo usermod -aG dialout "
                        "$USER) and log in again."});
    }
    {
        LinkOutcome o = Outcome(D::Receive, E::NotAvailable, "COM1:");
        o.reason = "held by another program";
        // With a holder set, the "is in use by" sentence replaces "Cannot open port", and the
        // reason above does not show in the text.
        o.holder = "minicom (pid 4121)";
        rows.push_back({"ReceiveRefusedNamesTheHolder", o, LinkSeverity::Warning,
                        "Port not Available\n\nPort \"COM1:\" (/dev/ttyS0) is in use by minicom "
                        "(pid 4121)"});
        // The row before took a copy of the outcome, so changing the direction here affects only
        // the next row. Both directions expect the same text.
        o.direction = D::Send;
        rows.push_back({"SendRefusedNamesTheHolder", o, LinkSeverity::Warning,
                        "Port not Available\n\nPort \"COM1:\" (/dev/ttyS0) is in use by minicom "
                        "(pid 4121)"});
    }
    {
        LinkOutcome o = Outcome(D::Receive, E::Cancelled);
        // A count of 1 checks the singular: "1 byte", not "1 bytes".
        o.bytes = 1;
        rows.push_back({"ReceiveCancelled", o, LinkSeverity::Warning,
                        "Port Available\n\nThe receive was cancelled after 1 byte."});
    }
    {
        // A receive that breaks off is a Warning under the "Port Available" headline, while a
        // broken transmission is an Error.
        LinkOutcome o = Outcome(D::Receive, E::Broke);
        o.bytes = 1300;
        o.nulBytesDropped = 1;
        o.reason = "the device has gone";
        rows.push_back({"ReceiveBroke", o, LinkSeverity::Warning,
                        "Port Available\n\nThe link on \"/dev/pts/7\" broke off after 1300 "
                        "bytes: the device has gone.\n\n1 NUL byte was left out of the dump."});
    }
    {
        LinkOutcome o = Outcome(D::Receive, E::Completed);
        o.bytes = 6462;
        // Framing errors alone raise a completed receive from Information to Warning.
        o.lineErrors.Framing = 37;
        rows.push_back({"ReceiveWithFramingErrors", o, LinkSeverity::Warning,
                        "Port Available\n\n37 bytes arrived with framing errors: check the baud "
                        "rate, data bits and parity."});
    }
    {
        LinkOutcome o = Outcome(D::Receive, E::Completed);
        o.bytes = 80;
        o.nulBytesDropped = 1;
        // Filled by position: framing, parity, overrun, breaks. Reordering those members would
        // move the counts to other sentences. Parity is 2, so its sentence is in the plural while
        // the other three are singular.
        o.lineErrors = {1, 2, 1, 1};
        rows.push_back(
            {"ReceiveWithEveryKindOfLineErrorOnce", o, LinkSeverity::Warning,
             "Port Available\n\n1 byte arrived with a framing error: check the baud rate, data "
             "bits and parity.\n2 bytes arrived with parity errors: check the parity and data "
             "bits.\nThe port lost bytes once as they came too fast (overrun): choose RTS/CTS "
             "flow control or a lower baud rate.\n1 break came on the line: check the cable and "
             "the baud rate.\n\n1 NUL byte was left out of the dump."});
    }
    {
        LinkOutcome o = Outcome(D::Receive, E::Cancelled);
        o.bytes = 12;
        // An overrun count is told as "once" for 1 and as "3 times" here.
        o.lineErrors.Overrun = 3;
        o.lineErrors.Breaks = 2;
        rows.push_back({"ReceiveCancelledWithOverrunsAndBreaks", o, LinkSeverity::Warning,
                        "Port Available\n\nThe receive was cancelled after 12 bytes.\n\nThe port "
                        "lost bytes 3 times as they came too fast (overrun): choose RTS/CTS flow "
                        "control or a lower baud rate.\n2 breaks came on the line: check the "
                        "cable and the baud rate."});
    }
    {
        LinkOutcome o = Outcome(D::Receive, E::Completed);
        // By position, the second value is what the port did not take, the third the parity it had
        // of its own, the fourth the settings the line ran with. A filled second value makes the
        // report a Warning; the fourth is not shown here, as the third is empty.
        o.line = {true, "7 data bits, even parity", "", "8N2 RTS/CTS"};
        rows.push_back({"ReceiveOnALineThePortDidNotTake", o, LinkSeverity::Warning,
                        "Port Available\n\nThe port did not take 7 data bits, even parity: the "
                        "line may be read wrong."});
    }
    {
        // What the port did not take may explain the errors: it comes first.
        LinkOutcome o = Outcome(D::Receive, E::Cancelled);
        o.bytes = 40;
        o.line = {true, "2 stop bits", "", "8N1"};
        o.lineErrors.Framing = 37;
        rows.push_back({"ReceiveCancelledOnALineThePortDidNotTake", o, LinkSeverity::Warning,
                        "Port Available\n\nThe receive was cancelled after 40 bytes.\n\nThe "
                        "port did not take 2 stop bits: the line may be read wrong.\n\n37 bytes "
                        "arrived with framing errors: check the baud rate, data bits and "
                        "parity."});
    }
    {
        LinkOutcome o = Outcome(D::Receive, E::Completed);
        // Nothing was refused, so keeping the port's own parity is only told, at Information.
        o.line = {true, "", "even", "8E1"};
        rows.push_back({"ReceiveAtThePortsOwnParity", o, LinkSeverity::Information,
                        "Port Available\n\nThe line ran 8E1: even parity, as the port had it."});
    }
    {
        // No parity is what the choice is for: nothing to say.
        LinkOutcome o = Outcome(D::Receive, E::Completed);
        o.line = {true, "", "none", "8N1"};
        rows.push_back(
            {"ReceiveAtThePortsOwnNoParity", o, LinkSeverity::Information, "Port Available"});
    }
    {
        LinkOutcome o = Outcome(D::Receive, E::Completed);
        // Both sentences appear in one paragraph, the refused setting first, and that one brings
        // the Warning.
        o.line = {true, "7 data bits", "mark", "8M1"};
        rows.push_back({"ReceiveAtThePortsOwnParityWithoutItsDataBits", o, LinkSeverity::Warning,
                        "Port Available\n\nThe port did not take 7 data bits: the line may be "
                        "read wrong.\nThe line ran 8M1: mark parity, as the port had it."});
    }
    {
        LinkOutcome o = Outcome(D::Send, E::Completed);
        // A completed send has equal byte count and frame size, and the text gives the number
        // once.
        o.bytes = o.frameSize = 574;
        o.records = 4;
        rows.push_back(
            {"SendCompleted", o, LinkSeverity::Information, "Sent 574 bytes, 4 records"});
    }
    {
        LinkOutcome o = Outcome(D::Send, E::Completed);
        o.bytes = o.frameSize = 574;
        o.records = 4;
        o.line = {true, "XON/XOFF flow control", "", "8N1"};
        rows.push_back({"SendOnALineThePortDidNotTake", o, LinkSeverity::Warning,
                        "Sent 574 bytes, 4 records\n\nThe port did not take XON/XOFF flow "
                        "control: the line may be read wrong."});
    }
    {
        // Broken off is an error still.
        LinkOutcome o = Outcome(D::Send, E::Broke);
        o.bytes = 100;
        // For a send that did not complete, the frame size is the total in "100 of 1349 bytes".
        o.frameSize = 1349;
        o.reason = "the device has gone";
        o.line = {true, "even parity", "", "8N1"};
        rows.push_back({"SendBrokeOnALineThePortDidNotTake", o, LinkSeverity::Error,
                        "The transmission to \"/dev/pts/7\" broke off after 100 of 1349 bytes: "
                        "the device has gone.\n\nThe port did not take even parity: the line "
                        "may be read wrong."});
    }
    {
        LinkOutcome o = Outcome(D::Send, E::Completed);
        o.bytes = o.frameSize = 95;
        o.records = 1;
        rows.push_back(
            {"SendCompletedOneRecord", o, LinkSeverity::Information, "Sent 95 bytes, 1 record"});
    }
    {
        // An empty name stays visible as empty quotes, with no device in brackets after it.
        LinkOutcome o = Outcome(D::Send, E::NotAvailable, "");
        o.reason = "no port name given";
        rows.push_back({"SendNotAvailable", o, LinkSeverity::Warning,
                        "Port not Available\n\nCannot open port \"\": no port name given"});
    }
    {
        // A cancelled send has no "Port Available" line; the sentence itself opens the report.
        LinkOutcome o = Outcome(D::Send, E::Cancelled);
        o.bytes = 64;
        o.frameSize = 1349;
        rows.push_back(
            {"SendCancelled", o, LinkSeverity::Warning,
             "The transmission to \"/dev/pts/7\" was cancelled after 64 of 1349 bytes."});
    }
    {
        LinkOutcome o = Outcome(D::Send, E::Broke);
        o.bytes = 100;
        o.frameSize = 1349;
        o.reason = "the device has gone";
        rows.push_back({"SendBroke", o, LinkSeverity::Error,
                        "The transmission to \"/dev/pts/7\" broke off after 100 of 1349 bytes: "
                        "the device has gone."});
    }
    return rows;
}

class LinkReportTest : public ::testing::TestWithParam<ReportRow> {};

TEST_P(LinkReportTest, SaysWhatHappenedOnce) {
    const ReportRow& row = GetParam();
    const LinkReport report = LinkReportOf(row.outcome);
    EXPECT_EQ(report.severity, row.severity);
    EXPECT_EQ(report.Text(), row.text);
    // The headline is the first paragraph; the detail the rest.
    EXPECT_EQ(row.text.rfind(report.headline, 0), 0u);
    // Guards the table's own texts against a doubled colon, such as a port name's colon followed
    // by the sentence's.
    EXPECT_EQ(row.text.find("::"), std::string::npos);
}

// The lambda names each test after its row, for example
// Outcomes/LinkReportTest.SaysWhatHappenedOnce/SendBroke.
INSTANTIATE_TEST_SUITE_P(Outcomes, LinkReportTest, ::testing::ValuesIn(ReportRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinkProgressTextTest, NamesTheDeviceWhileWaitingThenCountsTheBytes) {
    // A count of 0 selects the waiting text; from the first byte on, the count is shown.
    EXPECT_EQ(ReceiveProgressText("COM1:", 0),
              "Waiting for the instrument on \"COM1:\" (/dev/ttyS0)");
    EXPECT_EQ(ReceiveProgressText("COM1:", 1), "Receiving from \"COM1:\" (/dev/ttyS0): 1 byte");
    EXPECT_EQ(ReceiveProgressText("/dev/pts/3", 2048), "Receiving from \"/dev/pts/3\": 2048 bytes");
    // "COM2" without its colon leads to the same device as "COM2:", and is quoted without one.
    EXPECT_EQ(SendProgressText("COM2", 64, 1349),
              "Sending to \"COM2\" (/dev/ttyS1): 64 of 1349 bytes");
}

// Refused for want of rights: the advice names the group that owns the
// device. Root is never refused, so this runs only for an ordinary user.
class PortAccessTest : public TempFolderTest {};

TEST_F(PortAccessTest, PermissionDeniedSaysHowToGetAccess) {
    if (::geteuid() == 0) GTEST_SKIP() << "root opens every device";
    const std::string path = Path("locked");
    WriteBytes(path, "x");
    // This replaces all permission bits, so even the file's owner is refused. An ordinary file
    // will do, since the system checks the rights when opening it. Removing it later needs rights
    // on the folder, not on the file.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    SerialOpenFailure why;
    EXPECT_EQ(OpenSerialPort(path, &why), nullptr);
    EXPECT_EQ(why.reason, "Permission denied");
    EXPECT_EQ(why.advice,
              "Add your user to the dialout group (sudo usermod -aG dialout $USER) and log in "
              "again.");
}

}  // namespace
