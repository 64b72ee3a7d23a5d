// quorvane-cli's link commands end to end: the tool as a separate process on
// one end of a pseudo-terminal pair, the simulated instrument on the other.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "InstrumentSim.h"
#include "OutputFile.h"
#include "SerialLink.h"
#include "TestFiles.h"
#include "TimeOutTexts.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string DumpOf(std::size_t size) {
    std::string dump;
    for (std::size_t i = 0; dump.size() < size; ++i) dump.push_back(static_cast<char>(i % 255 + 1));
    return dump;
}

// Runs the tool in a folder of its own.
class CliRun : public TempFolderTest {
  protected:
    std::string P(const std::string& name) const { return Path(name); }
    void Put(const std::string& name, const std::string& bytes) { WriteWholeFile(P(name), bytes); }
    std::string Get(const std::string& name) const { return ReadWholeFile(P(name)); }

    // Starts the tool with `args`; its standard output and error go to files,
    // or standard error to `errorPath` when given (a terminal, say).
    pid_t Start(std::vector<std::string> args, const std::string& errorPath = {}) {
        args.insert(args.begin(), QUORVANE_CLI);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, P(".out").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errorPath.empty())
            posix_spawn_file_actions_addopen(&actions, 2, P(".err").c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
        else
            posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_RDWR | O_NOCTTY, 0);
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, QUORVANE_CLI, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    int Wait(pid_t pid) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        m_out = Get(".out");
        m_err = fs::exists(P(".err")) ? Get(".err") : "";
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    int Run(std::vector<std::string> args) { return Wait(Start(std::move(args))); }

    std::string m_out, m_err;
};

// ... with the simulated instrument on the far side of its port.
class CliLink : public CliRun {
  protected:
    void SetUp() override {
        CliRun::SetUp();
        termios t = sim.PortSettings();
        t.c_iflag &= ~(IXON | IXOFF);  // XON and XOFF are data in these dumps
        sim.SetPortSettings(t);
    }

    InstrumentSim sim;
};

TEST_F(CliLink, ReceiveAppendsTheDumpAndSaysPortAvailable) {
    Put("dump.txt", "earlier\r\n");
    const std::string dump = DumpOf(2500);
    const pid_t pid = Start({"receive", "--port", sim.PortPath(), "--timeout", "1", P("dump.txt")});
    ASSERT_TRUE(sim.WaitForSetUp());
    sim.Play(dump);
    EXPECT_EQ(Wait(pid), 0) << m_err;
    EXPECT_EQ(m_out, "Port Available\n");
    EXPECT_TRUE(Get("dump.txt") == "earlier\r\n" + dump);
    EXPECT_EQ(cfgetospeed(&static_cast<const termios&>(sim.PortSettings())), B9600);
}

// The line options: an instrument's dump at its own line settings arrives
// byte for byte, and the port keeps what a pseudo-terminal can show of them.
// A pseudo-terminal takes stop bits and flow control but never 7 data bits or
// parity: the tool says so after "Port Available", on standard error.
struct CliLineRow {
    const char* name;
    const char* simLine;
    std::vector<std::string> options;
    bool twoStopBits, xonXoff, rtsCts;
    const char* notTaken;
};
void PrintTo(const CliLineRow& row, std::ostream* out) { *out << row.name; }

class CliLineTest : public CliRun, public ::testing::WithParamInterface<CliLineRow> {};

TEST_P(CliLineTest, ReceiveWithTheInstrumentsLineIsByteExact) {
    const CliLineRow& row = GetParam();
    InstrumentSim sim;
    sim.SetLine(ParseSimLine(row.simLine), ParseSimLine(row.simLine));
    std::string dump;
    while (dump.size() < 2500) dump += DefaultUploadLines();
    std::vector<std::string> args = {"receive", "--port", sim.PortPath(), "--timeout", "1"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    args.push_back(P("dump.txt"));
    const pid_t pid = Start(args);
    ASSERT_TRUE(sim.WaitForSetUp());
    const termios t = sim.PortSettings();
    sim.Play(dump);
    EXPECT_EQ(Wait(pid), 0) << m_err;
    EXPECT_EQ(m_out, "Port Available\n");
    EXPECT_EQ(m_err, *row.notTaken ? "The port did not take " + std::string(row.notTaken) +
                                         ": the line may be read wrong.\n"
                                   : std::string());
    EXPECT_TRUE(Get("dump.txt") == dump);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(t.c_cflag & PARENB);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, row.twoStopBits);
    EXPECT_EQ((t.c_iflag & IXON) != 0, row.xonXoff);
    EXPECT_EQ((t.c_iflag & IXOFF) != 0, row.xonXoff);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, row.rtsCts);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CliLineTest,
    ::testing::Values(
        CliLineRow{"SevenEvenOne",
                   "7E1",
                   {"--data-bits", "7", "--parity", "even"},
                   false,
                   false,
                   false,
                   "7 data bits, even parity"},
        CliLineRow{"SevenEvenTwo",
                   "7E2",
                   {"--data-bits", "7", "--parity", "even", "--stop-bits", "2"},
                   true,
                   false,
                   false,
                   "7 data bits, even parity"},
        CliLineRow{"SevenEvenTwoRtsCts",
                   "7E2",
                   {"--data-bits", "7", "--parity", "even", "--stop-bits", "2", "--flow", "rtscts"},
                   true,
                   false,
                   true,
                   "7 data bits, even parity"},
        CliLineRow{"EightOddOne", "8O1", {"--parity", "odd"}, false, false, false, "odd parity"},
        CliLineRow{"EightNoneOneXonXoff",
                   "8N1",
                   {"--parity", "none", "--flow", "xonxoff"},
                   false,
                   true,
                   false,
                   ""},
        CliLineRow{"EightNoneTwoRtsCts",
                   "8N2",
                   {"--parity", "none", "--stop-bits", "2", "--flow", "rtscts"},
                   true,
                   false,
                   true,
                   ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliRun, BadLineOptionsAreUsageErrors) {
    const struct {
        std::vector<std::string> options;
        const char* message;
    } rows[] = {
        {{"--data-bits", "9"}, "--data-bits must be 7 or 8, not '9'"},
        {{"--stop-bits", "1.5"}, "--stop-bits must be 1 or 2, not '1.5'"},
        {{"--parity", "mark"}, "--parity must be port, none, even or odd, not 'mark'"},
        {{"--flow", "dtr"}, "--flow must be none, xonxoff or rtscts, not 'dtr'"},
    };
    Put("upload.txt", "x");
    for (const auto& row : rows) {
        for (const char* command : {"receive", "send"}) {
            std::vector<std::string> args = {command, "--port", P("no-such-port")};
            args.insert(args.end(), row.options.begin(), row.options.end());
            args.push_back(P(std::string(command) == "send" ? "upload.txt" : "dump.txt"));
            EXPECT_EQ(Run(args), 2) << command;
            EXPECT_NE(m_err.find(row.message), std::string::npos) << m_err;
        }
    }
    EXPECT_FALSE(fs::exists(P("dump.txt")));
}

// A terminal program that opened the port without any lock: the tool is
// refused and names it, as the window does.
TEST_F(CliLink, PortThatAnotherProgramHoldsIsRefusedAndNamed) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, sim.PortPath().c_str(), O_RDWR | O_NOCTTY, 0);
    char sleep[] = "sleep", seconds[] = "60";
    char* argv[] = {sleep, seconds, nullptr};
    pid_t holder = -1;
    ASSERT_EQ(posix_spawnp(&holder, "sleep", &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    while (ReadWholeFile("/proc/" + std::to_string(holder) + "/comm") != "sleep\n")
        std::this_thread::sleep_for(std::chrono::milliseconds(2));

    EXPECT_EQ(Run({"receive", "--port", sim.PortPath(), P("dump.txt")}), 3);
    EXPECT_EQ(m_out, "Port not Available\n");
    EXPECT_EQ(m_err, "Port \"" + sim.PortPath() + "\" is in use by sleep (pid " +
                         std::to_string(holder) + ")\n");
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
}

TEST_F(CliLink, ReceiveOnAMissingPortSaysPortNotAvailable) {
    EXPECT_EQ(Run({"receive", "--port", P("no-such-port"), P("dump.txt")}), 3);
    EXPECT_EQ(m_out, "Port not Available\n");
    EXPECT_NE(m_err.find("no-such-port"), std::string::npos);
}

TEST_F(CliLink, ABadTimeOutFailsBeforeTouchingTheFileOrThePort) {
    Put("upload.txt", "x");
    LineRecorder line(sim.LineFd());
    for (const BadTimeOut& row : kBadTimeOuts) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(Run({"receive", "--port", sim.PortPath(), "--timeout", row.text, P("dump.txt")}),
                  1);
        EXPECT_EQ(m_err, std::string(row.message) + "\n");
        EXPECT_EQ(m_out, "");
        EXPECT_EQ(Run({"send", "--port", sim.PortPath(), "--timeout", row.text, P("upload.txt")}),
                  1);
        EXPECT_EQ(m_err, std::string(row.message) + "\n");
        EXPECT_FALSE(fs::exists(P("dump.txt")));
    }
    EXPECT_EQ(line.Stop(), "");
}

// The same words as the window's box, split: the headline is the result, the
// reason goes to standard error.
TEST_F(CliLink, PortNotAvailableSaysWhatTheWindowSays) {
    LinkOutcome outcome;
    outcome.end = LinkEnd::NotAvailable;
    outcome.portName = P("no-such-port");
    outcome.reason = "No such file or directory";
    const LinkReport report = LinkReportOf(outcome);
    EXPECT_EQ(Run({"receive", "--port", P("no-such-port"), P("dump.txt")}), 3);
    EXPECT_EQ(m_out, report.headline + "\n");
    EXPECT_EQ(m_err, report.detail + "\n");
}

// On a terminal the receive tells, as the window's dialog does, that it waits
// and then how much has come; the line is cleared before the outcome.
TEST_F(CliLink, ReceiveShowsItsProgressOnATerminal) {
    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(::grantpt(terminal), 0);
    ASSERT_EQ(::unlockpt(terminal), 0);
    const std::string screen = ::ptsname(terminal);
    const int keepOpen = ::open(screen.c_str(), O_RDWR | O_NOCTTY);
    const pid_t pid =
        Start({"receive", "--port", sim.PortPath(), "--timeout", "1", P("dump.txt")}, screen);
    ASSERT_TRUE(sim.WaitForSetUp());
    sim.Play(DumpOf(1500));
    EXPECT_EQ(Wait(pid), 0);
    std::string shown;
    char buffer[4096];
    pollfd p{terminal, POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(keepOpen);
    ::close(terminal);
    const std::string port = sim.PortPath();
    EXPECT_NE(shown.find("Waiting for the instrument on \"" + port + "\""), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Receiving from \"" + port + "\": "), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), "\r\033[K") << "the last line is cleared";
    EXPECT_EQ(m_out, "Port Available\n");
    EXPECT_EQ(Get("dump.txt").size(), 1500u);
}

TEST_F(CliLink, InterruptedReceiveKeepsWhatArrivedAndFreesThePort) {
    const std::string dump = DumpOf(1500);
    const pid_t pid = Start({"receive", "--port", sim.PortPath(), P("dump.txt")});
    ASSERT_TRUE(sim.WaitForSetUp());
    sim.Play(dump);
    // The first chunk is in the file once the tool has it.
    for (int i = 0; i < 5000 && (!fs::exists(P("dump.txt")) || fs::file_size(P("dump.txt")) < 1000);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    kill(pid, SIGINT);
    EXPECT_EQ(Wait(pid), 130) << m_err;
    EXPECT_EQ(m_out, "Port Available\n");
    const std::string got = Get("dump.txt");
    ASSERT_GE(got.size(), 1000u);
    EXPECT_TRUE(dump.compare(0, got.size(), got) == 0);
    EXPECT_NE(OpenSerialPort(sim.PortPath()), nullptr);
}

TEST_F(CliLink, SendPutsTheFrameOnTheLine) {
    LineRecorder recorder(sim.LineFd());
    Put("upload.txt", DefaultUploadLines());
    EXPECT_EQ(Run({"send", "--port", sim.PortPath(), "--baud", "19200", P("upload.txt")}), 0)
        << m_err;
    EXPECT_EQ(m_out, "Sent 1349 bytes, 13 records\n");
    const std::string line = recorder.WaitForBytes(1349);
    EXPECT_TRUE(line == BuildUploadFrame(DefaultUploadHeader(), DefaultUploadLines(),
                                         DefaultUploadTrailer()));
    EXPECT_EQ(cfgetospeed(&static_cast<const termios&>(sim.PortSettings())), B19200);
}

// The upload goes on a line the port did not wholly take, and says so once.
TEST_F(CliLink, SendOnALineThePortDidNotTakeSaysSo) {
    LineRecorder recorder(sim.LineFd());
    Put("upload.txt", DefaultUploadLines());
    EXPECT_EQ(Run({"send", "--port", sim.PortPath(), "--data-bits", "7", "--parity", "even",
                   "--stop-bits", "2", "--flow", "rtscts", P("upload.txt")}),
              0)
        << m_err;
    EXPECT_EQ(m_out, "Sent 1349 bytes, 13 records\n");
    EXPECT_EQ(m_err,
              "The port did not take 7 data bits, even parity: the line may be read wrong.\n");
    EXPECT_EQ(recorder.WaitForBytes(1349).size(), 1349u);
}

TEST_F(CliLink, SendAndFrameTakeHeaderAndTrailerFiles) {
    LineRecorder recorder(sim.LineFd());
    Put("h.txt", "HEAD\r\n");
    Put("t.txt", "END");
    Put("upload.txt", "line\r\n");
    const std::string expected = std::string(
        "HEAD\r\nline\r\nEND\x03"
        "15\n\r");
    EXPECT_EQ(Run({"send", "--port", sim.PortPath(), "--header", P("h.txt"), "--trailer",
                   P("t.txt"), P("upload.txt")}),
              0)
        << m_err;
    EXPECT_EQ(recorder.WaitForBytes(expected.size()), expected);

    EXPECT_EQ(Run({"frame", "--header", P("h.txt"), "--trailer", P("t.txt"), P("upload.txt"),
                   P("frame.bin")}),
              0)
        << m_err;
    EXPECT_EQ(Get("frame.bin"), expected);
}

TEST_F(CliLink, SendToAMissingPortSaysPortNotAvailable) {
    Put("upload.txt", "x");
    EXPECT_EQ(Run({"send", "--port", "", P("upload.txt")}), 3);
    EXPECT_EQ(m_out, "Port not Available\n");
}

// Adapters by their stable names first, then the devices no such name points
// to, in number order; serial ports of the board are not listed.
TEST_F(CliRun, PortsListsTheSerialDevicesOnePerLine) {
    fs::create_directories(P("dev/serial/by-id"));
    for (const char* name : {"ttyUSB0", "ttyUSB2", "ttyUSB10", "ttyACM0", "ttyS0", "null"})
        Put(std::string("dev/") + name, "");
    fs::create_symlink("../../ttyUSB2", P("dev/serial/by-id/usb-FTDI_FT232R-if00-port0"));
    EXPECT_EQ(Run({"ports", "--dev", P("dev")}), 0) << m_err;
    EXPECT_EQ(m_out, P("dev/serial/by-id/usb-FTDI_FT232R-if00-port0") + "\n" + P("dev/ttyUSB0") +
                         "\n" + P("dev/ttyUSB10") + "\n" + P("dev/ttyACM0") + "\n");
    EXPECT_EQ(m_err, "");

    fs::create_directories(P("empty"));
    EXPECT_EQ(Run({"ports", "--dev", P("empty")}), 0);
    EXPECT_EQ(m_out, "");
    EXPECT_NE(m_err.find("COM1:"), std::string::npos) << m_err;
    EXPECT_EQ(Run({"ports", "extra"}), 2);
}

TEST_F(CliLink, UsageErrorsAndHelp) {
    const struct {
        std::vector<std::string> args;
        int status;
    } rows[] = {
        {{"receive", "--help"}, 0},
        {{"send", "--help"}, 0},
        {{"frame", "--help"}, 0},
        {{"ports", "--help"}, 0},
        {{"receive", P("x")}, 2},  // no --port
        {{"receive", "--port", "COM1:", "--baud", "1234", P("x")}, 2},
        {{"send", "--port", "COM1:"}, 2},  // no UPLOAD
        {{"frame", P("x")}, 2},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Run(row.args), row.status) << row.args[0] << " " << row.args[1];
        if (row.status == 0) {
            EXPECT_NE(m_out.find("Usage: quorvane-cli"), std::string::npos);
        }
    }
}

// The baud rates and defaults that help and errors name are the ones the
// commands take, in the words they always had.
TEST_F(CliRun, HelpAndBaudErrorNameTheRatesAndDefaults) {
    for (const char* command : {"receive", "send"}) {
        EXPECT_EQ(Run({command, "--help"}), 0);
        EXPECT_NE(m_out.find("\n  --baud N          1200, 2400, 4800, 9600, 19200 or 38400; "
                             "default 9600\n"),
                  std::string::npos)
            << m_out;
        EXPECT_NE(m_out.find("\n  --timeout S       whole seconds of silence that end a receive, "
                             "and that a\n                    byte may wait for the line when "
                             "sending; default 5\n  --"),
                  std::string::npos)
            << m_out;
        EXPECT_EQ(Run({command, "--port", "COM1:", "--baud", "57600", P("x")}), 2);
        EXPECT_NE(m_err.find("--baud must be one of 1200, 2400, 4800, 9600, 19200, 38400, not "
                             "'57600'\n"),
                  std::string::npos)
            << m_err;
        EXPECT_FALSE(fs::exists(P("x")));
    }
}

}  // namespace

namespace {

// The simulator program and the tool together, as the README shows them.
class InstrumentSimProgram : public TempFolderTest {};

TEST_F(InstrumentSimProgram, PlaysItsDumpToTheTool) {
    const std::string dir = m_folder.string();
    // A dump as an instrument sends it: text lines. The port keeps the system's
    // default software flow control here, which would take XON and XOFF bytes.
    std::string dump;
    while (dump.size() < 1200) dump += DefaultUploadLines();
    WriteWholeFile(dir + "/play.bin", dump);

    const std::string command = "'" QUORVANE_SIM "' --once --rate 0 --play '" + dir +
                                "/play.bin' --record '" + dir + "/rec.bin' 2>/dev/null";
    FILE* sim = popen(command.c_str(), "r");
    ASSERT_NE(sim, nullptr);
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, sim), nullptr);
    std::string port = line;
    port.pop_back();  // the line break

    // The tool's receive: the simulator plays once the port is set up.
    const std::string receive = "'" QUORVANE_CLI "' receive --port '" + port + "' --timeout 1 '" +
                                dir + "/got.bin' >/dev/null 2>&1";
    EXPECT_EQ(std::system(receive.c_str()), 0);
    // With --once the simulator ends when the tool has closed the port.
    pclose(sim);
    EXPECT_TRUE(ReadWholeFile(dir + "/got.bin") == dump);
    // Nothing went back to the instrument: no echo on the port.
    EXPECT_EQ(ReadWholeFile(dir + "/rec.bin"), "");
}

}  // namespace
