// The serial link against a pseudo-terminal pair, with the simulated
// instrument on the far side.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ChosenLine.h"
#include "InstrumentLine.h"
#include "InstrumentSim.h"
#include "OutputFile.h"
#include "ScriptedPort.h"
#include "SerialLink.h"
#include "StoppingThread.h"
#include "TestFiles.h"
#include "TimeOutTexts.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Every byte value but NUL, so that CR, LF, ETX and 0x80 to 0xFF are all in.
std::string DumpOf(std::size_t size) {
    std::string dump;
    for (std::size_t i = 0; dump.size() < size; ++i) {
        const char c = static_cast<char>(i % 255 + 1);
        dump.push_back(c);
    }
    return dump;
}

struct Received {
    LinkOutcome result;
    std::vector<std::size_t> readSizes;  // what each read of the port gave
    std::string bytes;
};

// Opens the port as the link does and runs ReceiveFromPort on a thread of its
// own; `onChunk` (optional) is also called with each piece, on that thread.
std::future<Received> ReceiveAsync(const std::string& port, const std::string& timeOut,
                                   const std::atomic<bool>* cancel = nullptr,
                                   std::uint16_t baud = 9600,
                                   std::function<void(std::string_view)> onChunk = {}) {
    return std::async(std::launch::async, [=] {
        Received r;
        SerialOpenFailure why;
        auto opened = OpenLinkPort(port, baud, timeOut, &why);
        if (!opened) {
            r.result.end = LinkEnd::NotAvailable;
            r.result.reason = why.reason;
            return r;
        }
        LoggedPort logged(*opened);
        r.result = ReceiveFromPort(
            logged,
            [&](std::string_view chunk) {
                r.bytes.append(chunk);
                if (onChunk) onChunk(chunk);
            },
            cancel);
        opened->Close();
        r.readSizes = logged.ReadCounts();
        return r;
    });
}

LinkOutcome Receive(const std::string& port, const std::string& timeOut, const ChunkSink& sink) {
    return ReceiveDump({port, 9600}, timeOut, sink);
}

LinkOutcome Send(const std::string& port, const std::string& timeOut, std::string_view header,
                 std::string_view upload, std::string_view trailer,
                 const SendProgress& progress = {}, LinkFlow flow = LinkFlow::None) {
    LinkSettings settings{port, 9600};
    settings.Flow = flow;
    return SendUpload(settings, timeOut, header, upload, trailer, progress);
}

// The port opens again, and no one has left the tty's exclusive flag set
// (which root would not notice, but every other user would).
bool PortIsFree(const std::string& path) {
    auto port = OpenSerialPort(path);
    if (!port) return false;
    port->Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    int exclusive = 0;
    const bool known = ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return !known || exclusive == 0;
}

// ---- settings, time-out text, frame ------------------------------------

TEST(LinkSettingsTest, BaudIndexFollowsTheTableAndOtherIndexesLeaveTheRate) {
    const struct {
        int index;
        std::uint16_t expected;
    } rows[] = {{0, 1200},  {1, 2400}, {2, 4800}, {3, 9600}, {4, 19200},
                {5, 38400}, {6, 777},  {-1, 777}, {100, 777}};
    for (const auto& row : rows) {
        LinkSettings s;
        s.BaudRate = 777;
        TakeLinkSettings(s, " COM3: ", row.index);
        EXPECT_EQ(s.BaudRate, row.expected) << "index " << row.index;
        EXPECT_EQ(s.PortName, " COM3: ");
    }
    EXPECT_EQ(LinkSettings().PortName, "COM1:");
    EXPECT_EQ(LinkSettings().BaudRate, 0);
}

TEST(LinkSettingsTest, TimeOutTextIsAWholeNumberOrTheIntegerMessage) {
    const struct {
        const char* text;
        std::int32_t value;
    } good[] = {{"5", 5},
                {"  12", 12},
                {"+3", 3},
                {"-2", -2},
                {"0", 0},
                {"007", 7},
                {"2147483647", 2147483647},
                {"-2147483648", -2147483647 - 1}};
    for (const auto& row : good) EXPECT_EQ(ReadTimeOutSeconds(row.text), row.value) << row.text;

    for (const char* text : {"abc", "", " ", "5 ", "1.5", "5s", "+", "-", "0x10", "2147483648",
                             "-2147483649", "99999999999999999999"}) {
        try {
            ReadTimeOutSeconds(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const InvalidTimeOut& e) {
            EXPECT_EQ(e.what(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}

TEST(LinkSettingsTest, TimeOutOutsideOneTo4294967SecondsIsRefused) {
    EXPECT_EQ(LinkTimeOutSeconds("1"), 1u);
    EXPECT_EQ(LinkTimeOutSeconds("4294967"), 4294967u);
    EXPECT_EQ(LinkTimeOutSeconds(" 5"), 5u);
    for (const BadTimeOut& row : kBadTimeOuts) {
        try {
            LinkTimeOutSeconds(row.text);
            ADD_FAILURE() << "accepted '" << row.text << "'";
        } catch (const InvalidTimeOut& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
    }
}

TEST(UploadFrameTest, DefaultTextsHaveTheirSizesAndRecords) {
    const std::string& header = DefaultUploadHeader();
    ASSERT_EQ(header.size(), 216u);
    EXPECT_EQ(header.substr(0, 3), "\x02\r\n");
    EXPECT_EQ(header.substr(header.size() - 14), "03NM2.000   \r\n");
    EXPECT_EQ(DefaultUploadTrailer(), std::string("\x03"
                                                  "37842\r\n"));

    const std::string& lines = DefaultUploadLines();
    ASSERT_EQ(lines.size(), 1118u);
    EXPECT_EQ(lines.substr(0, 86),
              "08TP             N5229654.576       30806.140       178.436         T          "
              "     \r\n");
    for (std::size_t at = 0; at < lines.size(); at += 86) {
        const std::string record = lines.substr(at, 84);
        EXPECT_EQ(lines.substr(at + 84, 2), "\r\n");
        const auto point = ParseInstrumentLine(record, InstrumentKind::Sokkia, '.');
        ASSERT_TRUE(point.has_value()) << record;
        EXPECT_FALSE(point->Name.empty());
        // Three decimals, as the record shows them.
        EXPECT_EQ(FormatFixed(point->X, 3, '.'), record.substr(20, record.find(' ', 20) - 20));
    }
}

TEST(UploadFrameTest, FrameIsTextsEtxCountLfCr) {
    const std::string frame =
        BuildUploadFrame(DefaultUploadHeader(), DefaultUploadLines(), DefaultUploadTrailer());
    ASSERT_EQ(frame.size(), 1349u);
    EXPECT_EQ(frame.front(), '\x02');
    EXPECT_EQ(frame.substr(frame.size() - 17), std::string("\r\n\x03"
                                                           "37842\r\n\x03"
                                                           "1342\n\r"));

    const std::string noLines = BuildUploadFrame(DefaultUploadHeader(), "", DefaultUploadTrailer());
    EXPECT_EQ(noLines.size(), 230u);
    EXPECT_EQ(noLines.substr(224), std::string("\x03"
                                               "224\n\r"));

    EXPECT_EQ(BuildUploadFrame("", "", ""), std::string("\x03"
                                                        "0\n\r"));
    // No line break is supplied for a last line without one.
    EXPECT_EQ(BuildUploadFrame("H", "L", "T"), std::string("HLT\x03"
                                                           "3\n\r"));
}

// ---- port names --------------------------------------------------------

TEST(SerialPortTest, NamesMapToDevicePaths) {
    const struct {
        const char* name;
        const char* path;
    } rows[] = {
        {"COM1:", "/dev/ttyS0"},
        {"COM1", "/dev/ttyS0"},
        {"COM10:", "/dev/ttyS9"},
        {"COM0:", "COM0:"},
        {"COM:", "COM:"},
        {"COM1x", "COM1x"},
        {"com1:", "/dev/ttyS0"},
        {"null", "/dev/null"},
        {"/tmp/x", "/tmp/x"},
        {"no-such-entry-here", "no-such-entry-here"},
        {"..", ".."},
    };
    for (const auto& row : rows) EXPECT_EQ(SerialDevicePath(row.name), row.path) << row.name;
}

TEST(SerialPortTest, BadNamesAreNotAvailable) {
    const std::string longName = "/dev/" + std::string(76, 'x');
    for (const std::string& name :
         {std::string(), std::string("/no/such/port"), longName, std::string("COM1:\0", 6)}) {
        SerialOpenFailure why;
        EXPECT_EQ(OpenSerialPort(name, &why), nullptr) << name;
        EXPECT_FALSE(why.reason.empty());
        bool called = false;
        const LinkOutcome r = Receive(name, "5", [&](auto) { called = true; });
        EXPECT_FALSE(r.Available());
        EXPECT_FALSE(called);
        EXPECT_FALSE(Send(name, "5", "h", "u", "t").Available());
    }
}

// ---- the line, with the simulated instrument ---------------------------

class SerialLinkTest : public ::testing::Test {
  protected:
    InstrumentSim sim;
};

struct BaudRow {
    int index;
    speed_t code;
};
class SerialSetUpTest : public ::testing::TestWithParam<BaudRow> {};

// Flow control another program left on goes off: with XON/XOFF on, the line
// would take DC1 and DC3 bytes out of a dump.
TEST_P(SerialSetUpTest, PortIsSetTo8N1RawKeepingParityModeWithFlowControlOff) {
    InstrumentSim sim;
    termios before = sim.PortSettings();
    cfsetispeed(&before, B1200);
    cfsetospeed(&before, B1200);
    before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | CSTOPB | PARODD | CRTSCTS;
    before.c_iflag |= IXON | ICRNL;
    before.c_lflag |= ICANON | ECHO | ISIG;
    before.c_oflag |= OPOST | ONLCR;
    sim.SetPortSettings(before);
    before = sim.PortSettings();
    ASSERT_TRUE(before.c_cflag & PARODD);
    ASSERT_TRUE(before.c_cflag & CRTSCTS);

    LinkSettings settings;
    TakeLinkSettings(settings, sim.PortPath(), GetParam().index);
    std::atomic<bool> cancel{false};
    auto receive = ReceiveAsync(settings.PortName, "5", &cancel, settings.BaudRate);
    ASSERT_TRUE(sim.WaitForSetUp());
    const termios t = sim.PortSettings();
    cancel = true;
    const Received r = receive.get();
    EXPECT_TRUE(r.result.Available());
    EXPECT_EQ(r.result.end, LinkEnd::Cancelled);

    EXPECT_EQ(cfgetospeed(&t), GetParam().code);
    EXPECT_EQ(cfgetispeed(&t), GetParam().code);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    EXPECT_TRUE(t.c_cflag & PARODD);
    EXPECT_FALSE(t.c_cflag & CRTSCTS);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | INPCK));
    EXPECT_TRUE(t.c_cflag & CREAD);
    EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN));
    EXPECT_FALSE(t.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | PARMRK));
    EXPECT_FALSE(t.c_oflag & OPOST);
}

INSTANTIATE_TEST_SUITE_P(Bauds, SerialSetUpTest,
                         ::testing::Values(BaudRow{3, B9600}, BaudRow{4, B19200}),
                         [](const auto& info) {
                             return "Index" + std::to_string(info.param.index);
                         });

// ---- the line as the operator chose it ------------------------------------

// A port that adds the driver's error counts the simulated instrument knows of,
// as a UART would have counted them: a pseudo-terminal has no counters.
class CountingPort : public LoggedPort {
  public:
    CountingPort(SerialPort& inner, const InstrumentSim& sim) : LoggedPort(inner), m_sim(sim) {}
    bool GetLineErrors(SerialLineErrors& errors) override {
        errors = {};
        errors.Framing = m_sim.FramingErrors();
        return true;
    }

  private:
    const InstrumentSim& m_sim;
};

struct LineRow {
    const char* name;
    const char* instrument;  // the simulator's line
    LinkSettings program;    // the port's settings; PortName set by the test
    const char* expect;      // the program's line as the simulator models it
    bool mismatch;
    const char* notTaken;  // what a pseudo-terminal does not take of the program's line
};
void PrintTo(const LineRow& row, std::ostream* out) { *out << row.name; }

class SerialLineTest : public ::testing::TestWithParam<LineRow> {};

// A text dump (no DC1 or DC3, 7-bit clean) through the simulated instrument:
// byte-exact where the lines match, garbled and named where they do not.
TEST_P(SerialLineTest, DumpArrivesExactOrTheMismatchIsNamed) {
    const LineRow& row = GetParam();
    const std::string dump = Fixture("files-sdr-dump.txt");
    InstrumentSim sim;
    sim.SetLine(ParseSimLine(row.instrument), ParseSimLine(row.expect));
    LinkSettings settings = row.program;
    settings.PortName = sim.PortPath();
    auto receive = std::async(std::launch::async, [&] {
        Received r;
        SerialOpenFailure why;
        LineCheck line;
        auto opened = OpenLinkPort(settings, "1", &why, &line);
        if (!opened) {
            r.result.end = LinkEnd::NotAvailable;
            return r;
        }
        CountingPort counted(*opened, sim);
        r.result = ReceiveFromPort(counted, [&](std::string_view c) { r.bytes.append(c); });
        r.result.line = line;
        opened->Close();
        return r;
    });
    ASSERT_TRUE(sim.WaitForSetUp());
    // What a pseudo-terminal keeps of the settings: stop bits and flow control.
    const termios t = sim.PortSettings();
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, row.program.StopBits == 2);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, row.program.Flow == LinkFlow::RtsCts);
    EXPECT_EQ((t.c_iflag & IXON) != 0, row.program.Flow == LinkFlow::XonXoff);
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, row.program.Flow == LinkFlow::XonXoff);
    sim.Play(dump);
    const Received r = receive.get();
    ASSERT_EQ(r.result.end, LinkEnd::Completed);
    const std::string text = LinkReportOf(r.result).Text();
    std::string expected = "Port Available";
    if (*row.notTaken)
        expected += "\n\nThe port did not take " + std::string(row.notTaken) +
                    ": the line may be read wrong.";
    if (!row.mismatch) {
        EXPECT_TRUE(r.bytes == dump);
    } else {
        // The bytes as the port took them, garbled or not, every one kept.
        EXPECT_TRUE(r.bytes ==
                    ReceivedAs(dump, ParseSimLine(row.instrument), ParseSimLine(row.expect)));
        expected += "\n\n" + std::to_string(dump.size()) +
                    " bytes arrived with framing errors: check the baud rate, data bits and "
                    "parity.";
    }
    EXPECT_EQ(text, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SerialLineTest,
    ::testing::Values(LineRow{"SevenEvenOne", "7E1", ChosenLine(7, LinkParity::Even, 1), "7E1",
                              false, "7 data bits, even parity"},
                      LineRow{"SevenEvenTwo", "7E2", ChosenLine(7, LinkParity::Even, 2), "7E2",
                              false, "7 data bits, even parity"},
                      LineRow{"EightNoneOneXonXoff", "8N1",
                              ChosenLine(8, LinkParity::None, 1, LinkFlow::XonXoff), "8N1", false,
                              ""},
                      LineRow{"EightOddOneRtsCts", "8O1",
                              ChosenLine(8, LinkParity::Odd, 1, LinkFlow::RtsCts), "8O1", false,
                              "odd parity"},
                      LineRow{"SevenEvenIntoEightNone", "7E1", ChosenLine(8, LinkParity::None, 1),
                              "8N1", true, ""},
                      LineRow{"EightNoneIntoEightNoneTwoStop", "8N1",
                              ChosenLine(8, LinkParity::None, 2), "8N2", true, ""},
                      LineRow{"EightNoneIntoSevenEven", "8N1", ChosenLine(7, LinkParity::Even, 1),
                              "7E1", true, "7 data bits, even parity"},
                      LineRow{"SevenOddIntoSevenEven", "7O1", ChosenLine(7, LinkParity::Even, 1),
                              "7E1", true, "7 data bits, even parity"}),
    [](const auto& info) { return std::string(info.param.name); });

// What a pseudo-terminal takes, read back: stop bits and flow control, never
// 7 data bits or parity (it keeps the odd flag, but without parity on).
TEST_F(SerialLinkTest, ReadBackNamesWhatThePseudoTerminalDidNotTake) {
    struct {
        LinkSettings chosen;
        const char* notTaken;
        const char* portParity;
        const char* line;
    } rows[] = {
        {ChosenLine(7, LinkParity::Even, 2, LinkFlow::RtsCts), "7 data bits, even parity", "",
         "8N2 RTS/CTS"},
        {ChosenLine(8, LinkParity::Odd, 1, LinkFlow::XonXoff), "odd parity", "", "8N1 XON/XOFF"},
        {ChosenLine(8, LinkParity::None, 2), "", "", "8N2"},
        {ChosenLine(8, LinkParity::AsPort, 1), "", "none", "8N1"},
    };
    for (auto& row : rows) {
        row.chosen.PortName = sim.PortPath();
        LineCheck check;
        auto port = OpenLinkPort(row.chosen, "1", nullptr, &check);
        ASSERT_NE(port, nullptr);
        const termios t = sim.PortSettings();
        port->Close();
        EXPECT_TRUE(check.known);
        EXPECT_EQ(check.notTaken, row.notTaken) << row.line;
        EXPECT_EQ(check.portParity, row.portParity) << row.line;
        EXPECT_EQ(check.line, row.line);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_FALSE(t.c_cflag & PARENB);
    }
}

TEST(SimulatedLineTest, ReceiverSamplesTheSendersFrame) {
    const SimLine e71 = ParseSimLine("7E1"), n81 = ParseSimLine("8N1"), o71 = ParseSimLine("7O1");
    // 'A' (0x41, two ones) 7E1: parity 0 in bit 7; 'C' (0x43, three ones): parity 1.
    EXPECT_EQ(ReceivedAs("AC", e71, n81), "\x41\xc3");
    EXPECT_EQ(ReceivedAs("AC", o71, n81), "\xc1\x43");
    // 8 bits into 7: the top bit is lost.
    EXPECT_EQ(ReceivedAs("\xc1", n81, e71), "\x41");
    EXPECT_EQ(ReceivedAs("AC", e71, e71), "AC");
    EXPECT_THROW(ParseSimLine("9N1"), std::invalid_argument);
    EXPECT_THROW(ParseSimLine("8X1"), std::invalid_argument);
}

TEST_F(SerialLinkTest, DumpWithoutPauseArrivesIn1000ByteChunksByteExact) {
    sim.NoSoftwareFlow();
    const std::string dump = DumpOf(2500);
    auto receive = ReceiveAsync(sim.PortPath(), "1");
    ASSERT_TRUE(sim.WaitForSetUp());
    ASSERT_EQ(sim.Play(dump), dump.size());
    const Received r = receive.get();

    EXPECT_TRUE(r.result.Available());
    EXPECT_NE(r.result.end, LinkEnd::Broke);
    EXPECT_NE(r.result.end, LinkEnd::Cancelled);
    EXPECT_EQ(r.readSizes, (std::vector<std::size_t>{1000, 1000, 500}));
    EXPECT_EQ(r.result.bytes, 2500u);
    EXPECT_TRUE(r.bytes == dump);
    EXPECT_TRUE(PortIsFree(sim.PortPath()));
}

// The read after the last full chunk ends on silence too, not on a byte
// that never comes.
TEST_F(SerialLinkTest, DumpOfAnExactMultipleOf1000BytesEndsOnSilence) {
    sim.NoSoftwareFlow();
    const std::string dump = DumpOf(2000);
    auto receive = ReceiveAsync(sim.PortPath(), "1");
    ASSERT_TRUE(sim.WaitForSetUp());
    ASSERT_EQ(sim.Play(dump), dump.size());
    const Received r = receive.get();

    EXPECT_TRUE(r.result.Available());
    EXPECT_NE(r.result.end, LinkEnd::Cancelled);
    EXPECT_NE(r.result.end, LinkEnd::Broke);
    // The read after the last full one ends empty, on silence.
    EXPECT_EQ(r.readSizes, (std::vector<std::size_t>{1000, 1000, 0}));
    EXPECT_TRUE(r.bytes == dump);
    EXPECT_TRUE(PortIsFree(sim.PortPath()));
}

// A slow line: the bytes are handed on as they come, long before the read
// that gathers them is full or falls silent.
TEST_F(SerialLinkTest, SlowLineHandsTheBytesOnAsTheyCome) {
    sim.NoSoftwareFlow();
    const std::string dump = DumpOf(300);
    std::vector<std::size_t> pieces;
    auto receive = ReceiveAsync(sim.PortPath(), "1", nullptr, 1200,
                                [&](std::string_view piece) { pieces.push_back(piece.size()); });
    ASSERT_TRUE(sim.WaitForSetUp());
    ASSERT_EQ(sim.Play(dump, 600), dump.size());
    const Received r = receive.get();
    EXPECT_EQ(r.result.end, LinkEnd::Completed);
    EXPECT_EQ(r.readSizes, std::vector<std::size_t>{300}) << "one read, ended by silence";
    EXPECT_GT(pieces.size(), 1u);
    EXPECT_TRUE(r.bytes == dump);
}

TEST_F(SerialLinkTest, PauseLongerThanTheTimeOutEndsTheReceive) {
    const std::string first = "08TP first part\r\n";
    auto receive = ReceiveAsync(sim.PortPath(), "1");
    ASSERT_TRUE(sim.WaitForSetUp());
    sim.Play(first);
    // The rest comes only after the receive has ended: the pause outlasts it.
    const Received r = receive.get();
    sim.Play("after the pause\r\n");
    EXPECT_TRUE(r.result.Available());
    EXPECT_EQ(r.bytes, first);
    EXPECT_EQ(r.readSizes.size(), 1u);
}

TEST_F(SerialLinkTest, BusyPortIsNotAvailableAndFreeAgainAfterClose) {
    SerialOpenFailure why;
    auto holder = OpenSerialPort(sim.PortPath(), &why);
    ASSERT_NE(holder, nullptr) << why.reason;

    // Refused although this test may run as root: the lock on the device does it.
    EXPECT_EQ(OpenSerialPort(sim.PortPath(), &why), nullptr);
    EXPECT_EQ(why.reason, "held by another program");
    EXPECT_FALSE(Receive(sim.PortPath(), "5", {}).Available());
    EXPECT_FALSE(Send(sim.PortPath(), "5", "h", "u", "t").Available());

    holder->Close();
    // Neither the lock nor the tty's exclusive flag outlives the close.
    EXPECT_TRUE(PortIsFree(sim.PortPath()));
}

// The sink fails (a full disk, say): the failure reaches the caller and the
// port is free for the next command.
TEST_F(SerialLinkTest, SinkThatThrowsEndsTheReceiveAndFreesThePort) {
    sim.NoSoftwareFlow();
    StoppingThread instrument([&](const std::atomic<bool>* stop) {
        if (sim.WaitForSetUp(stop)) sim.Play(DumpOf(1500), 0, {}, stop);
    });
    EXPECT_THROW(Receive(sim.PortPath(), "5",
                         [](std::string_view) { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
    instrument.Join();
    EXPECT_TRUE(PortIsFree(sim.PortPath()));
}

TEST_F(SerialLinkTest, FarSideClosingMidDumpKeepsWhatWasRead) {
    const std::string dump = DumpOf(1300);
    sim.NoSoftwareFlow();
    std::promise<void> firstChunk;
    bool told = false;
    auto receive = ReceiveAsync(sim.PortPath(), "5", nullptr, 9600, [&](std::string_view) {
        if (!std::exchange(told, true)) firstChunk.set_value();
    });
    ASSERT_TRUE(sim.WaitForSetUp());
    sim.Play(dump);
    firstChunk.get_future().wait();
    sim.CloseLine();
    const Received r = receive.get();

    EXPECT_TRUE(r.result.Available());
    EXPECT_EQ(r.result.end, LinkEnd::Broke);
    EXPECT_FALSE(r.result.reason.empty());
    ASSERT_GE(r.bytes.size(), 1000u);
    EXPECT_TRUE(dump.compare(0, r.bytes.size(), r.bytes) == 0);
}

TEST_F(SerialLinkTest, HangUpMidDumpKeepsWhatWasReadAndFreesThePort) {
    const std::string dump = DumpOf(1000);
    sim.NoSoftwareFlow();
    std::promise<void> firstChunk;
    bool told = false;
    auto receive = ReceiveAsync(sim.PortPath(), "5", nullptr, 9600, [&](std::string_view) {
        if (!std::exchange(told, true)) firstChunk.set_value();
    });
    ASSERT_TRUE(sim.WaitForSetUp());
    sim.Play(dump);
    firstChunk.get_future().wait();
    if (!sim.HangUpPort()) {
        sim.CloseLine();  // not permitted here; end the receive another way
        receive.get();
        GTEST_SKIP() << "TIOCVHANGUP needs CAP_SYS_ADMIN";
    }
    const Received r = receive.get();
    EXPECT_TRUE(r.result.Available());
    EXPECT_EQ(r.result.end, LinkEnd::Broke);
    EXPECT_TRUE(r.bytes == dump);
    EXPECT_TRUE(PortIsFree(sim.PortPath()));
}

TEST_F(SerialLinkTest, CancelDuringTheFirstByteWaitClosesThePort) {
    std::atomic<bool> cancel{false};
    auto receive = ReceiveAsync(sim.PortPath(), "5", &cancel);
    ASSERT_TRUE(sim.WaitForSetUp());
    EXPECT_FALSE(PortIsFree(sim.PortPath()));
    cancel = true;
    const Received r = receive.get();
    EXPECT_TRUE(r.result.Available());
    EXPECT_EQ(r.result.end, LinkEnd::Cancelled);
    EXPECT_NE(r.result.end, LinkEnd::Broke);
    EXPECT_EQ(r.result.bytes, 0u);
    EXPECT_TRUE(PortIsFree(sim.PortPath()));
}

TEST_F(SerialLinkTest, CancelMidChunkKeepsTheBytesThatArrived) {
    std::atomic<bool> cancel{false};
    const std::string part = "08TP part of a chunk\r\n";
    LineRecorder none(sim.LineFd());
    auto receive = ReceiveAsync(sim.PortPath(), "5", &cancel);
    ASSERT_TRUE(sim.WaitForSetUp());
    sim.Play(part);
    // Wait until the port has taken the bytes off the line's queue.
    int queued = 1;
    while (queued > 0 && ioctl(sim.PortFd(), FIONREAD, &queued) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    cancel = true;
    const Received r = receive.get();
    EXPECT_EQ(r.result.end, LinkEnd::Cancelled);
    EXPECT_EQ(r.bytes, part);
}

TEST_F(SerialLinkTest, SendWithTheDefaultsPutsTheWholeFrameOnTheLine) {
    LineRecorder recorder(sim.LineFd());
    std::vector<std::uint64_t> progress;
    const LinkOutcome s = Send(
        sim.PortPath(), "5", DefaultUploadHeader(), DefaultUploadLines(), DefaultUploadTrailer(),
        [&](std::uint64_t sent, std::uint64_t) { progress.push_back(sent); });
    EXPECT_TRUE(s.Available());
    EXPECT_NE(s.end, LinkEnd::Broke);
    EXPECT_EQ(s.frameSize, 1349u);
    EXPECT_EQ(s.bytes, 1349u);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1349u);

    const std::string line = recorder.WaitForBytes(1349);
    const std::string frame =
        BuildUploadFrame(DefaultUploadHeader(), DefaultUploadLines(), DefaultUploadTrailer());
    EXPECT_TRUE(line == frame);
    EXPECT_EQ(line.substr(line.size() - 17), std::string("\r\n\x03"
                                                         "37842\r\n\x03"
                                                         "1342\n\r"));
    EXPECT_TRUE(PortIsFree(sim.PortPath()));
}

TEST_F(SerialLinkTest, SendOfThreeEmptyTextsPutsEtxZeroLfCr) {
    LineRecorder recorder(sim.LineFd());
    const LinkOutcome s = Send(sim.PortPath(), "5", "", "", "");
    EXPECT_TRUE(s.Available());
    EXPECT_EQ(s.bytes, 4u);
    EXPECT_EQ(recorder.WaitForBytes(4), std::string("\x03"
                                                    "0\n\r"));
}

// Stops the port's output as an instrument does with XOFF, and waits until the
// port has taken it in.
void HoldOutput(InstrumentSim& sim) {
    termios t = sim.PortSettings();
    t.c_iflag |= IXON;
    sim.SetPortSettings(t);
    sim.Play("\x13");
    const int flags = fcntl(sim.PortFd(), F_GETFL);
    fcntl(sim.PortFd(), F_SETFL, flags | O_NONBLOCK);
    while (::write(sim.PortFd(), "-", 1) == 1) std::this_thread::yield();
    fcntl(sim.PortFd(), F_SETFL, flags);
}

TEST_F(SerialLinkTest, SendHeldBackByFlowControlStopsAfterTheTimeOut) {
    HoldOutput(sim);
    const LinkOutcome s = Send(sim.PortPath(), "1", "", DumpOf(50), "", {}, LinkFlow::XonXoff);
    EXPECT_TRUE(s.Available());
    EXPECT_EQ(s.end, LinkEnd::Broke);
    EXPECT_EQ(s.bytes, 0u);
    EXPECT_EQ(s.reason, "the line did not take the data in time");
    EXPECT_TRUE(PortIsFree(sim.PortPath()));
}

// An instrument that reads nothing: the line takes what its buffer holds and
// then no more. The transmission breaks off, and the count is what went into
// the line, every byte of which the instrument can still read.
TEST_F(SerialLinkTest, SendToAnInstrumentThatReadsNothingBreaksOffWithTheTrueCount) {
    const std::string upload = DumpOf(200000);
    const LinkOutcome s = Send(sim.PortPath(), "1", "", upload, "");
    EXPECT_EQ(s.end, LinkEnd::Broke);
    EXPECT_EQ(s.reason, "the line did not take the data in time");
    EXPECT_GT(s.bytes, 0u);
    EXPECT_LT(s.bytes, s.frameSize);
    EXPECT_TRUE(PortIsFree(sim.PortPath()));

    std::string inTheLine;
    const int flags = fcntl(sim.LineFd(), F_GETFL);
    fcntl(sim.LineFd(), F_SETFL, flags | O_NONBLOCK);
    char buffer[4096];
    for (ssize_t got; (got = ::read(sim.LineFd(), buffer, sizeof buffer)) > 0;)
        inTheLine.append(buffer, static_cast<std::size_t>(got));
    fcntl(sim.LineFd(), F_SETFL, flags);
    EXPECT_EQ(inTheLine.size(), s.bytes);
    EXPECT_TRUE(upload.compare(0, inTheLine.size(), inTheLine) == 0) << "not the frame's start";
}

TEST_F(SerialLinkTest, SendStopsWhenTheDeviceGoesMidway) {
    HoldOutput(sim);
    auto send = std::async(std::launch::async, [&] {
        return Send(sim.PortPath(), "5", "", DumpOf(50), "", {}, LinkFlow::XonXoff);
    });
    ASSERT_TRUE(sim.WaitForSetUp());
    sim.CloseLine();
    const LinkOutcome s = send.get();
    EXPECT_TRUE(s.Available());
    EXPECT_EQ(s.end, LinkEnd::Broke);
    EXPECT_EQ(s.reason, "the device has gone");
    EXPECT_LT(s.bytes, s.frameSize);
    // With its far side gone the port no longer opens.
    EXPECT_FALSE(Send(sim.PortPath(), "5", "", "x", "").Available());
}

// ---- another program holds the port -------------------------------------

// A program that runs until killed: `sleep`, with the port as its standard
// input when `openPort` is given (a plain open, no lock of any kind).
class OtherProgram {
  public:
    explicit OtherProgram(const std::string& openPort = {}) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!openPort.empty())
            posix_spawn_file_actions_addopen(&actions, 0, openPort.c_str(), O_RDWR | O_NOCTTY, 0);
        char sleep[] = "sleep", seconds[] = "60";
        char* argv[] = {sleep, seconds, nullptr};
        EXPECT_EQ(posix_spawnp(&m_pid, "sleep", &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Until the child has become `sleep` (and opened the port), /proc
        // names the test program.
        const std::string comm = "/proc/" + std::to_string(m_pid) + "/comm";
        while (ReadBytes(comm) != "sleep\n")
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~OtherProgram() { End(); }
    void End() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    pid_t Pid() const { return m_pid; }
    std::string Named() const { return "sleep (pid " + std::to_string(m_pid) + ")"; }

  private:
    pid_t m_pid = -1;
};

// The UUCP lock file of a pseudo-terminal: /run/lock/LCK..pts_3.
std::string LockFileOf(const std::string& ptyPath) {
    return "/run/lock/LCK.." + ptyPath.substr(5, 3) + "_" + ptyPath.substr(9);
}

class PortHolderTest : public SerialLinkTest {
  protected:
    void SetUp() override {
        if (!fs::is_directory("/run/lock")) GTEST_SKIP() << "no /run/lock";
        m_lock = LockFileOf(sim.PortPath());
    }
    void TearDown() override {
        if (!m_lock.empty()) ::unlink(m_lock.c_str());
    }
    void WriteLock(const std::string& text) { WriteBytes(m_lock, text); }
    long LockPid() const { return fs::exists(m_lock) ? std::stol(ReadBytes(m_lock)) : -1; }

    // Refused, and both the window's and the tool's words name the holder.
    void ExpectRefusedBy(const std::string& holder) {
        SerialOpenFailure why;
        EXPECT_EQ(OpenSerialPort(sim.PortPath(), &why), nullptr);
        EXPECT_EQ(why.reason, "held by another program");
        EXPECT_EQ(why.holder, holder);
        const LinkOutcome r = Receive(sim.PortPath(), "5", {});
        EXPECT_FALSE(r.Available());
        EXPECT_EQ(LinkReportOf(r).Text(),
                  "Port not Available\n\nPort \"" + sim.PortPath() + "\" is in use by " + holder);
        EXPECT_FALSE(Send(sim.PortPath(), "5", "h", "u", "t").Available());
    }

    std::string m_lock;
};

TEST_F(PortHolderTest, HolderOfTheLockFileIsRefusedAndNamed) {
    OtherProgram holder;
    for (const std::string& format : {std::string(10 - std::to_string(holder.Pid()).size(), ' ') +
                                          std::to_string(holder.Pid()) + "\n",
                                      std::to_string(holder.Pid())}) {
        WriteLock(format);
        ExpectRefusedBy(holder.Named());
    }
    EXPECT_EQ(LockPid(), holder.Pid()) << "another's lock stays";
    holder.End();
    // Its program has ended: the lock is stale, taken over, and given back.
    auto port = OpenSerialPort(sim.PortPath());
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(LockPid(), ::getpid());
    EXPECT_EQ(ReadBytes(m_lock).size(), 11u) << "ten columns and a line break";
    port->Close();
    EXPECT_FALSE(fs::exists(m_lock));
}

TEST_F(PortHolderTest, ProgramWithAPlainOpenIsRefusedAndNamed) {
    OtherProgram holder(sim.PortPath());
    ExpectRefusedBy(holder.Named());
    EXPECT_FALSE(fs::exists(m_lock)) << "no lock left behind by the refused open";
    holder.End();
    EXPECT_TRUE(PortIsFree(sim.PortPath()));
}

// ---- a file in place of a port -----------------------------------------

class SerialFileTest : public TempFolderTest {};

TEST_F(SerialFileTest, FileIsReadInChunksUntilOneIsShort) {
    const fs::path path = Path("dump.bin");
    const struct {
        std::size_t size;
        std::vector<std::size_t> chunks;
    } rows[] = {{2300, {1000, 1000, 300}}, {2000, {1000, 1000}}, {0, {}}};
    for (const auto& row : rows) {
        const std::string dump = DumpOf(row.size);
        WriteWholeFile(path.string(), dump);
        std::vector<std::size_t> chunks;
        std::string got;
        const LinkOutcome r = Receive(path.string(), "5", [&](std::string_view c) {
            chunks.push_back(c.size());
            got.append(c);
        });
        EXPECT_TRUE(r.Available());
        EXPECT_NE(r.end, LinkEnd::Broke);
        EXPECT_EQ(chunks, row.chunks) << row.size;
        EXPECT_TRUE(got == dump);
        // A file has no line to read back: nothing is said of one.
        EXPECT_FALSE(r.line.known);
        EXPECT_EQ(LinkReportOf(r).Text(), "Port Available");
    }
}

}  // namespace
