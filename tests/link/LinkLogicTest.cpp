// The receive and the transmission logic through a scripted port: every way a
// dump arrives and ends, every way a write goes wrong, and a cancel at each
// wait. No line, no clock, no privileges.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScriptedPort.h"
#include "SerialLink.h"
#include "SerialPort.h"

namespace {

// Every byte value but NUL, so that CR, LF, ETX and 0x80 to 0xFF are all in.
std::string DumpOf(std::size_t size) {
    std::string dump;
    for (std::size_t i = 0; dump.size() < size; ++i) dump.push_back(static_cast<char>(i % 255 + 1));
    return dump;
}

struct Received {
    LinkOutcome outcome;
    std::string bytes;
    std::vector<std::size_t> pieces;  // the sizes handed to the sink
};

Received Receive(ScriptedPort& port, const std::atomic<bool>* cancel) {
    Received r;
    r.outcome = ReceiveFromPort(
        port,
        [&](std::string_view chunk) {
            r.pieces.push_back(chunk.size());
            r.bytes.append(chunk);
        },
        cancel);
    return r;
}

// ---- set-up ------------------------------------------------------------

// What the operator chose, over a port that another program left at 7O2 with
// both kinds of flow control on.
struct LineRow {
    const char* name;
    std::uint8_t dataBits;
    LinkParity parity;
    std::uint8_t stopBits;
    LinkFlow flow;
    // Expected on the port:
    std::uint8_t byteSize;
    std::uint8_t stopCode;
    bool parityOn, parityOdd, rtsCts, xonXoff;
};
void PrintTo(const LineRow& row, std::ostream* out) { *out << row.name; }

class LinkLineTest : public ::testing::TestWithParam<LineRow> {};

TEST_P(LinkLineTest, EverySettingIsWrittenAsChosen) {
    const LineRow& row = GetParam();
    ScriptedPort port;
    port.portLine.BaudRate = 1200;
    port.portLine.ByteSize = 7;
    port.portLine.StopBits = 2;
    port.portLine.ParityEnabled = true;
    port.portLine.ParityOdd = true;
    port.portLine.ParityMarkSpace = true;
    port.portLine.RtsCtsFlow = true;
    port.portLine.XonXoffOut = true;
    port.portLine.XonXoffIn = true;
    LinkSettings settings;
    settings.BaudRate = 19200;
    settings.DataBits = row.dataBits;
    settings.Parity = row.parity;
    settings.StopBits = row.stopBits;
    settings.Flow = row.flow;
    SetUpLinkPort(port, settings, 5);

    ASSERT_TRUE(port.lineWasSet);
    EXPECT_EQ(port.lineSet.BaudRate, 19200u);
    EXPECT_EQ(port.lineSet.ByteSize, row.byteSize);
    EXPECT_EQ(port.lineSet.StopBits, row.stopCode);
    EXPECT_EQ(port.lineSet.ParityEnabled, row.parityOn);
    EXPECT_EQ(port.lineSet.ParityOdd, row.parityOdd);
    // Mark or space parity stays only where the port's parity is kept.
    EXPECT_EQ(port.lineSet.ParityMarkSpace, row.parity == LinkParity::AsPort);
    EXPECT_EQ(port.lineSet.RtsCtsFlow, row.rtsCts);
    EXPECT_EQ(port.lineSet.XonXoffOut, row.xonXoff);
    EXPECT_EQ(port.lineSet.XonXoffIn, row.xonXoff);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LinkLineTest,
    ::testing::Values(
        // The defaults: 8 bits, one stop bit, the port's parity, no flow control.
        LineRow{"Default", 8, LinkParity::AsPort, 1, LinkFlow::None, 8, 0, true, true, false,
                false},
        LineRow{"SevenEvenOne", 7, LinkParity::Even, 1, LinkFlow::None, 7, 0, true, false, false,
                false},
        LineRow{"SevenEvenTwo", 7, LinkParity::Even, 2, LinkFlow::None, 7, 2, true, false, false,
                false},
        LineRow{"EightNoneOneXonXoff", 8, LinkParity::None, 1, LinkFlow::XonXoff, 8, 0, false,
                false, false, true},
        LineRow{"EightOddTwoRtsCts", 8, LinkParity::Odd, 2, LinkFlow::RtsCts, 8, 2, true, true,
                true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkLineTest, LineInShortAndTheChoicesNames) {
    LinkSettings s;
    EXPECT_EQ(LineSettingsText(s), "8-1");
    s.DataBits = 7;
    s.Parity = LinkParity::Even;
    s.StopBits = 2;
    EXPECT_EQ(LineSettingsText(s), "7E2");
    s.Parity = LinkParity::None;
    s.Flow = LinkFlow::XonXoff;
    EXPECT_EQ(LineSettingsText(s), "7N2 XON/XOFF");
    s.Parity = LinkParity::Odd;
    s.Flow = LinkFlow::RtsCts;
    EXPECT_EQ(LineSettingsText(s), "7O2 RTS/CTS");
    std::string names;
    for (LinkParity p : kParityChoices) names += std::string(ParityName(p)) + "|";
    for (LinkFlow f : kFlowChoices) names += std::string(FlowName(f)) + "|";
    EXPECT_EQ(names, "as the port has it|none|even|odd|none|XON/XOFF|RTS/CTS|");
}

// Time-outs another program left on the port do not stay: only the interval
// ends a read, and the write time-out is the link's.
TEST(LinkSetUpTest, TimeOutsAreTheLinksWhateverThePortHad) {
    for (std::uint32_t seconds : {1u, 5u, 4294967u}) {
        ScriptedPort port;
        port.timeouts.ReadTotalTimeoutMultiplier = 10;
        port.timeouts.ReadTotalTimeoutConstant = 40;
        port.timeouts.WriteTotalTimeoutMultiplier = 3;
        port.timeouts.WriteTotalTimeoutConstant = 250;
        SetUpLinkPort(port, 9600, seconds);
        EXPECT_EQ(port.timeouts.ReadIntervalTimeout, seconds * 1000);
        EXPECT_EQ(port.timeouts.ReadTotalTimeoutMultiplier, 0u);
        EXPECT_EQ(port.timeouts.ReadTotalTimeoutConstant, 0u);
        EXPECT_EQ(port.timeouts.WriteTotalTimeoutMultiplier, 0u);
        EXPECT_EQ(port.timeouts.WriteTotalTimeoutConstant, seconds * 1000);
        EXPECT_EQ(port.timeouts.ReadFirstByteTimeout, 0u);
    }
}

// A dump with pauses longer than a total read time-out another program left on
// the port, but shorter than the interval: the receive goes on to the end.
TEST(LinkSetUpTest, PausesShorterThanTheIntervalDoNotEndTheReceive) {
    const std::string dump = DumpOf(2600);
    auto script = [&](ScriptedPort& port) {
        port.timeouts.ReadTotalTimeoutConstant = 100;
        port.Arrive(dump.substr(0, 600))
            .TotalTimeOut()
            .Arrive(dump.substr(600, 900))
            .TotalTimeOut()
            .TotalTimeOut()
            .Arrive(dump.substr(1500));
    };
    ScriptedPort port;
    script(port);
    SetUpLinkPort(port, 9600, 5);
    const Received r = Receive(port, nullptr);
    EXPECT_EQ(r.outcome.end, LinkEnd::Completed);
    EXPECT_TRUE(r.bytes == dump);
    EXPECT_EQ(port.ReadCounts(), (std::vector<std::size_t>{1000, 1000, 600}));

    // The same port with the time-outs left as they were would have ended the
    // receive at the first pause: the script tells the two apart.
    ScriptedPort leftAsItWas;
    script(leftAsItWas);
    EXPECT_EQ(Receive(leftAsItWas, nullptr).bytes.size(), 600u);
}

// ---- line errors -------------------------------------------------------------

// The bytes stay as they came, errors or not, and the outcome has the counts.
TEST(LineErrorTest, ErrorsAndBreaksAreCountedAndTheBytesKept) {
    SerialLineErrors framing;
    framing.Framing = 37;
    SerialLineErrors parityAndOverrun;
    parityAndOverrun.Parity = 2;
    parityAndOverrun.Overrun = 1;
    const std::string garbled = "\xb8\xd4\xd0\xa0\xb1\xb2\xb3";
    ScriptedPort port;
    port.Arrive("08TP first\r\n")
        .LineErrors(framing)
        .Arrive(garbled)
        .Break()
        .LineErrors(parityAndOverrun)
        .Arrive(DumpOf(1500));
    SetUpLinkPort(port, 9600, 5);
    const Received r = Receive(port, nullptr);
    EXPECT_EQ(r.outcome.end, LinkEnd::Completed);
    EXPECT_TRUE(r.bytes == "08TP first\r\n" + garbled + DumpOf(1500));
    EXPECT_EQ(r.outcome.nulBytesDropped, 1u) << "the break's NUL";
    EXPECT_EQ(r.outcome.lineErrors.Framing, 37u);
    EXPECT_EQ(r.outcome.lineErrors.Parity, 2u);
    EXPECT_EQ(r.outcome.lineErrors.Overrun, 1u);
    EXPECT_EQ(r.outcome.lineErrors.Breaks, 1u);
    const LinkReport report = LinkReportOf(r.outcome);
    EXPECT_EQ(report.headline, "Port Available");
    EXPECT_EQ(report.severity, LinkSeverity::Warning);
    EXPECT_EQ(report.detail.rfind("37 bytes arrived with framing errors: check the baud rate, "
                                  "data bits and parity.\n",
                                  0),
              0u)
        << report.detail;
}

// Also when the receive is cancelled or breaks off, the errors so far are told.
TEST(LineErrorTest, ErrorsAreToldHoweverTheReceiveEnds) {
    SerialLineErrors framing;
    framing.Framing = 4;
    std::atomic<bool> cancel{false};
    ScriptedPort cancelled(&cancel);
    cancelled.Arrive("abcd").LineErrors(framing).Cancel();
    EXPECT_EQ(Receive(cancelled, &cancel).outcome.lineErrors.Framing, 4u);

    ScriptedPort broke;
    broke.Arrive("abcd").LineErrors(framing).HangUp();
    const Received r = Receive(broke, nullptr);
    EXPECT_EQ(r.outcome.end, LinkEnd::Broke);
    EXPECT_EQ(r.outcome.lineErrors.Framing, 4u);
}

// A port without counters (a pseudo-terminal) says nothing of errors.
TEST(LineErrorTest, PortWithoutCountersSaysNothing) {
    ScriptedPort port;
    port.countsErrors = false;
    port.Arrive("x").LineErrors({5, 5, 5, 5});
    const Received r = Receive(port, nullptr);
    EXPECT_FALSE(r.outcome.lineErrors.Any());
    EXPECT_EQ(LinkReportOf(r.outcome).Text(), "Port Available");
}

// ---- a dump in pieces of every size ---------------------------------------

struct PieceRow {
    std::size_t dumpSize;
    std::size_t pieceSize;  // 0: the whole dump at once
};

void PrintTo(const PieceRow& row, std::ostream* out) {
    *out << row.dumpSize << " bytes in pieces of " << row.pieceSize;
}

class DumpInPiecesTest : public ::testing::TestWithParam<PieceRow> {};

// The line is quiet after the dump: it ends on silence, in reads of 1000 bytes
// and a short last one (an empty one after a dump of whole thousands), and
// every byte is handed on as soon as it has come, not when its read is full.
TEST_P(DumpInPiecesTest, ArrivesWholeInThousandByteReadsAndEndsOnSilence) {
    const PieceRow row = GetParam();
    const std::string dump = DumpOf(row.dumpSize);
    ScriptedPort port;
    port.Arrive(dump, row.pieceSize);
    SetUpLinkPort(port, 9600, 1);
    const Received r = Receive(port, nullptr);

    EXPECT_EQ(r.outcome.end, LinkEnd::Completed);
    EXPECT_TRUE(r.bytes == dump);
    EXPECT_EQ(r.outcome.bytes, dump.size());
    EXPECT_FALSE(port.waitedForEver);
    std::vector<std::size_t> reads(dump.size() / 1000, 1000);
    reads.push_back(dump.size() % 1000);
    EXPECT_EQ(port.ReadCounts(), reads);
    for (const auto& read : port.reads) EXPECT_EQ(read.asked, 1000u);
    const std::size_t largest =
        row.pieceSize == 0 ? 1000 : std::min<std::size_t>(row.pieceSize, 1000);
    for (std::size_t piece : r.pieces) EXPECT_LE(piece, largest);
    EXPECT_EQ(port.closes, 0) << "the caller closes the port";
}

std::vector<PieceRow> PieceRows() {
    std::vector<PieceRow> rows;
    for (std::size_t dump : {1, 999, 1000, 1001, 2000, 2500})
        for (std::size_t piece : {0, 1, 7, 999, 1000, 1001}) rows.push_back({dump, piece});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Sizes, DumpInPiecesTest, ::testing::ValuesIn(PieceRows()),
                         [](const auto& info) {
                             return "Dump" + std::to_string(info.param.dumpSize) +
                                    (info.param.pieceSize == 0
                                         ? std::string("AtOnce")
                                         : "InPiecesOf" + std::to_string(info.param.pieceSize));
                         });

// ---- how else a receive ends ------------------------------------------

struct ReceiveRow {
    const char* name;
    std::function<void(ScriptedPort&)> script;
    std::string expected;  // the bytes handed on
    std::vector<std::size_t> reads;
    LinkEnd end;
    std::string reason;
    std::uint64_t nulBytes = 0;
};
void PrintTo(const ReceiveRow& row, std::ostream* out) { *out << row.name; }

std::string WithNuls() {
    std::string dump = DumpOf(1500);
    dump[10] = '\0';
    dump[1200] = '\0';
    return dump;
}

std::string WithoutNuls() {
    std::string dump = WithNuls();
    dump.erase(1200, 1);
    dump.erase(10, 1);
    return dump;
}

const ReceiveRow kReceiveRows[] = {
    {"SilenceBeforeTheFirstByteWaitsOn",
     [](ScriptedPort& p) { p.Silence().Arrive(DumpOf(500)); },
     DumpOf(500),
     {500},
     LinkEnd::Completed,
     ""},
    {"PauseLongerThanTheTimeOutEndsIt",
     [](ScriptedPort& p) { p.Arrive(DumpOf(300)).Silence().Arrive("after the pause"); },
     DumpOf(300),
     {300},
     LinkEnd::Completed,
     ""},
    {"PauseAfterAFullReadEndsIt",
     [](ScriptedPort& p) { p.Arrive(DumpOf(1000)).Silence().Arrive("after the pause"); },
     DumpOf(1000),
     {1000, 0},
     LinkEnd::Completed,
     ""},
    {"NulBytesDropOnlyThemselves",
     [](ScriptedPort& p) { p.Arrive(WithNuls(), 100); },
     WithoutNuls(),
     {1000, 500},
     LinkEnd::Completed,
     "",
     2},
    {"HangUpMidRead",
     [](ScriptedPort& p) { p.Arrive(DumpOf(1300), 50).HangUp(); },
     DumpOf(1300),
     {1000, 300},
     LinkEnd::Broke,
     "the device has gone"},
    {"HangUpAtAReadBoundary",
     [](ScriptedPort& p) { p.Arrive(DumpOf(1000)).HangUp(); },
     DumpOf(1000),
     {1000, 0},
     LinkEnd::Broke,
     "the device has gone"},
    {"HangUpBeforeAnyByte",
     [](ScriptedPort& p) { p.HangUp(); },
     "",
     {0},
     LinkEnd::Broke,
     "the device has gone"},
    {"ReadFailsMidDump",
     [](ScriptedPort& p) { p.Arrive(DumpOf(1500)).FailRead("Input/output error"); },
     DumpOf(1500),
     {1000, 500},
     LinkEnd::Broke,
     "Input/output error"},
    {"CancelWhileWaitingForTheFirstByte",
     [](ScriptedPort& p) { p.Cancel(); },
     "",
     {0},
     LinkEnd::Cancelled,
     ""},
    {"CancelMidRead",
     [](ScriptedPort& p) { p.Arrive(DumpOf(400)).Cancel().Arrive("more"); },
     DumpOf(400),
     {400},
     LinkEnd::Cancelled,
     ""},
    {"CancelBetweenTwoReads",
     [](ScriptedPort& p) { p.Arrive(DumpOf(1000)).Cancel().Arrive("more"); },
     DumpOf(1000),
     {1000, 0},
     LinkEnd::Cancelled,
     ""},
};

class ReceiveEndTest : public ::testing::TestWithParam<ReceiveRow> {};

TEST_P(ReceiveEndTest, KeepsWhatCameAndSaysHowItEnded) {
    const ReceiveRow& row = GetParam();
    std::atomic<bool> cancel{false};
    ScriptedPort port(&cancel);
    row.script(port);
    SetUpLinkPort(port, 9600, 5);
    const Received r = Receive(port, &cancel);
    EXPECT_EQ(r.outcome.direction, LinkDirection::Receive);
    EXPECT_EQ(r.outcome.end, row.end);
    EXPECT_EQ(r.outcome.reason, row.reason);
    EXPECT_TRUE(r.bytes == row.expected) << r.bytes.size() << " bytes";
    EXPECT_EQ(r.outcome.bytes, row.expected.size());
    EXPECT_EQ(r.outcome.nulBytesDropped, row.nulBytes);
    EXPECT_EQ(port.ReadCounts(), row.reads);
    EXPECT_FALSE(port.waitedForEver);
}

INSTANTIATE_TEST_SUITE_P(Ends, ReceiveEndTest, ::testing::ValuesIn(kReceiveRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The sink's failure (a full disk, say) ends the receive at once.
TEST(ReceiveEndTest, ACallbackThatThrowsEndsTheReceive) {
    ScriptedPort port;
    port.Arrive(DumpOf(2500), 100);
    SetUpLinkPort(port, 9600, 5);
    int calls = 0;
    EXPECT_THROW(ReceiveFromPort(port,
                                 [&](std::string_view) {
                                     if (++calls == 3) throw std::runtime_error("disk full");
                                 }),
                 std::runtime_error);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(port.reads.size(), 0u) << "the throwing read never returned";
}

// ---- the transmission -----------------------------------------------------

const std::string kHeader = "\x02\r\nHEAD\r\n";
const std::string kUpload =
    "08TP              P11.0000          2.0000          3.0000                          \r\n"
    "not a record\r\n"
    "08TP              P21.0000          2.0000          3.0000          C";
const std::string kTrailer =
    "\x03"
    "37842\r\n";

struct SendRow {
    const char* name;
    ScriptedPort::WriteFault fault;
    std::size_t at;  // the frame's offset where it happens
    LinkEnd end;
    std::string reason;
    // Of the bytes written, those the line took; the rest wait in the
    // driver's queue, and a drain that finds them ends with `drainFault`.
    std::size_t lineTook = kAllTaken;
    ScriptedPort::WriteFault drainFault = ScriptedPort::WriteFault::Stalled;
    static constexpr std::size_t kAllTaken = static_cast<std::size_t>(-1);
};
void PrintTo(const SendRow& row, std::ostream* out) { *out << row.name; }

const SendRow kSendRows[] = {
    {"EveryByteTaken", ScriptedPort::WriteFault::None, 0, LinkEnd::Completed, ""},
    {"ShortWriteWithoutAReason", ScriptedPort::WriteFault::Short, 5, LinkEnd::Broke,
     "the port took no byte"},
    {"StalledAtTheFirstByte", ScriptedPort::WriteFault::Stalled, 0, LinkEnd::Broke,
     "the line did not take the data in time"},
    {"HangUpMidUpload", ScriptedPort::WriteFault::HangUp, 100, LinkEnd::Broke,
     "the device has gone"},
    {"FailedWriteAtTheLastByte", ScriptedPort::WriteFault::Failed, 999, LinkEnd::Broke,
     "Input/output error"},
    {"CancelBeforeTheFirstByte", ScriptedPort::WriteFault::Cancel, 0, LinkEnd::Cancelled, ""},
    {"CancelMidUpload", ScriptedPort::WriteFault::Cancel, 64, LinkEnd::Cancelled, ""},
    // Every write done, and the driver holds the bytes: an instrument that
    // reads nothing (its line held back, no cable).
    {"WrittenButTheLineTookNothing", ScriptedPort::WriteFault::None, 0, LinkEnd::Broke,
     "the line did not take the data in time", 0},
    {"WrittenButTheLineTookPart", ScriptedPort::WriteFault::None, 0, LinkEnd::Broke,
     "the line did not take the data in time", 100},
    {"HangUpWhileTheLineHoldsTheBytes", ScriptedPort::WriteFault::None, 0, LinkEnd::Broke,
     "the device has gone", 100, ScriptedPort::WriteFault::HangUp},
    {"CancelWhileTheLineHoldsTheBytes", ScriptedPort::WriteFault::None, 0, LinkEnd::Cancelled, "",
     100, ScriptedPort::WriteFault::Cancel},
    {"StalledWithBytesStillQueued", ScriptedPort::WriteFault::Stalled, 150, LinkEnd::Broke,
     "the line did not take the data in time", 100},
    {"CancelMidUploadWithBytesStillQueued", ScriptedPort::WriteFault::Cancel, 128,
     LinkEnd::Cancelled, "", 64},
};

class SendEndTest : public ::testing::TestWithParam<SendRow> {};

TEST_P(SendEndTest, PutsTheFrameByteByByteUntilAWriteGoesWrong) {
    const SendRow& row = GetParam();
    const std::string frame = BuildUploadFrame(kHeader, kUpload, kTrailer);
    // 999 stands for the last byte.
    const std::size_t at = row.at == 999 ? frame.size() - 1 : row.at;
    std::atomic<bool> cancel{false};
    ScriptedPort port(&cancel);
    port.FailWriteAt(at, row.fault);
    if (row.lineTook != SendRow::kAllTaken) port.LineTakesOnly(row.lineTook, row.drainFault);
    std::vector<std::uint64_t> progress;
    const LinkOutcome s = SendToPort(
        port, kHeader, kUpload, kTrailer,
        [&](std::uint64_t sent, std::uint64_t total) {
            EXPECT_EQ(total, frame.size());
            progress.push_back(sent);
        },
        &cancel);

    EXPECT_EQ(s.direction, LinkDirection::Send);
    EXPECT_EQ(s.end, row.end);
    EXPECT_EQ(s.reason, row.reason);
    EXPECT_EQ(s.frameSize, frame.size());
    EXPECT_EQ(s.records, 2u);
    const bool everyWrite = row.fault == ScriptedPort::WriteFault::None;
    const std::size_t written = everyWrite ? frame.size() : at;
    // What the line took, not what the driver was given.
    const std::size_t sent = std::min(written, row.lineTook);
    EXPECT_EQ(s.bytes, sent);
    EXPECT_TRUE(port.written == frame.substr(0, written));
    // What never left is thrown away, so that no part of it goes out later.
    EXPECT_EQ(port.discarded, written - sent);
    // One byte per write, and none after the one that went wrong.
    EXPECT_EQ(port.writeCalls, everyWrite ? frame.size() : at + 1);
    // The writes done, the command waits until the bytes have left.
    EXPECT_EQ(port.drains, everyWrite ? 1 : 0);
    for (std::size_t i = 0; i < progress.size(); ++i)
        EXPECT_TRUE(progress[i] % 64 == 0 || progress[i] == frame.size()) << progress[i];
    if (row.end == LinkEnd::Completed) {
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), frame.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, SendEndTest, ::testing::ValuesIn(kSendRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UploadRecordCountTest, CountsTheLinesThatAreRecords) {
    const struct {
        const char* text;
        std::uint64_t records;
    } rows[] = {{"", 0},
                {"08TP a", 1},
                {"08TP a\r\n08TP b\r\n", 2},
                {"08TP a\n08TP b\r08TP c", 3},
                {" 08TP indented\r\n08NM name\r\n08T\r\n", 0},
                {"\r\n\r\n08TP\r\n", 1}};
    for (const auto& row : rows) EXPECT_EQ(CountUploadRecords(row.text), row.records) << row.text;
    EXPECT_EQ(CountUploadRecords(DefaultUploadLines()), 13u);
}

}  // namespace

// The port box writes "COM1:", users type "com3" or "COM10": one reading of
// these names on every system.
TEST(ComPortNameTest, ReadsTheSameEverywhere) {
    const struct {
        const char* name;
        std::optional<unsigned long> number;
    } rows[] = {
        {"COM1:", 1},
        {"COM1", 1},
        {"com3:", 3},
        {"cOm3", 3},
        {"COM10:", 10},
        {"COM256", 256},
        {"COM999999999", 999999999},
        {"COM0:", {}},
        {"COM01", {}},
        {"COM:", {}},
        {"COM", {}},
        {"COM1x", {}},
        {"COM1::", {}},
        {"COM1234567890", {}},
        {"CON1", {}},
        {"/dev/ttyS0", {}},
        {"\\\\.\\COM3", {}},
        {"", {}},
    };
    for (const auto& row : rows) EXPECT_EQ(ComPortNumber(row.name), row.number) << row.name;
}
