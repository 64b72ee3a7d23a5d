// The serial link under faults and load: a port another program holds, port
// names at the length limit, odd time-out texts, the instrument going in the
// middle of an upload, and a dump of tens of megabytes from a file and from a
// pseudo-terminal played as fast as the line takes it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "InstrumentSim.h"
#include "OutputFile.h"
#include "SerialLink.h"
#include "StoppingThread.h"
#include "StressSupport.h"
#include "TimeOutTexts.h"

namespace {

using namespace stress;

bool SetUpByTheLink(InstrumentSim& sim) { return (sim.PortSettings().c_lflag & ICANON) == 0; }

std::string LinesOf(std::size_t size) {
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += "08TP            P" + std::to_string(1000 + i) +
                "1234.567        2345.678        345.678         CODE\r\n";
    return text;
}

// ---- a port another program holds ------------------------------------------

// Another program's hold on the port, taken the way such programs take it.
struct Holder {
    const char* name;
    bool (*take)(int fd);
};
void PrintTo(const Holder& holder, std::ostream* out) { *out << holder.name; }

const Holder kHolders[] = {
    {"LockLikePyserialExclusive", [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }},
    {"ExclusiveFlagLikeATerminalProgram", [](int fd) { return ::ioctl(fd, TIOCEXCL) == 0; }},
};

class HeldPortTest : public ::testing::TestWithParam<Holder> {};

TEST_P(HeldPortTest, IsNotAvailableAndFreeOnceLetGo) {
    InstrumentSim sim;
    LineRecorder line(sim.LineFd());
    const int held = ::open(sim.PortPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(GetParam().take(held));

    SerialOpenFailure why;
    auto second = OpenSerialPort(sim.PortPath(), &why);
    // Opened, a receive would share the line and wait for a first byte.
    ASSERT_EQ(second, nullptr) << "shares the line with the program that holds it";
    EXPECT_EQ(why.reason, "held by another program");
    bool called = false;
    const LinkOutcome r =
        ReceiveDump({sim.PortPath(), 9600}, "5", [&](std::string_view) { called = true; });
    EXPECT_EQ(r.end, LinkEnd::NotAvailable);
    EXPECT_EQ(r.reason, "held by another program");
    EXPECT_FALSE(called);
    const LinkOutcome s = SendUpload({sim.PortPath(), 9600}, "5", "h", "u", "t");
    EXPECT_EQ(s.end, LinkEnd::NotAvailable);
    EXPECT_EQ(s.bytes, 0u);
    // The other program's settings were left alone.
    EXPECT_FALSE(SetUpByTheLink(sim));

    ::ioctl(held, TIOCNXCL);
    ::close(held);
    EXPECT_TRUE(PortOpensAgain(sim.PortPath()));
    EXPECT_EQ(line.Stop(), "");
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldPortTest, ::testing::ValuesIn(kHolders),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- port names at the length limit ----------------------------------------

TEST(PortNameLengthTest, EightyCharactersArePassedOnEightyOneAreNot) {
    TempFolder dir;
    const std::string folder = dir.path().string() + "/";
    if (folder.size() > 70) GTEST_SKIP() << "the temporary folder's name is too long: " << folder;
    const std::string name80 = folder + std::string(80 - folder.size(), 'p');
    const std::string name81 = name80 + "q";
    ASSERT_EQ(name80.size(), 80u);
    const std::string dump = LinesOf(2300);
    WriteWholeFile(name80, dump);
    WriteWholeFile(name81, dump);

    std::string got;
    const LinkOutcome r80 =
        ReceiveDump({name80, 9600}, "5", [&](std::string_view chunk) { got.append(chunk); });
    EXPECT_TRUE(r80.Available()) << r80.reason;
    EXPECT_TRUE(got == dump);

    got.clear();
    const LinkOutcome r81 =
        ReceiveDump({name81, 9600}, "5", [&](std::string_view chunk) { got.append(chunk); });
    EXPECT_FALSE(r81.Available());
    EXPECT_EQ(r81.reason, "the port name is longer than 80 characters");
    EXPECT_EQ(got, "");
    const LinkOutcome s81 = SendUpload({name81, 9600}, "5", "h", "u", "t");
    EXPECT_FALSE(s81.Available());
    EXPECT_TRUE(ReadWholeFile(name81) == dump);
}

// ---- time-out texts --------------------------------------------------------

TEST(LinkTimeOutTest, TextsOutsideTheRangeEndBothCommandsWithTheirMessage) {
    InstrumentSim sim;
    LineRecorder line(sim.LineFd());
    for (const BadTimeOut& row : kBadTimeOuts) {
        SCOPED_TRACE(row.text);
        bool called = false;
        try {
            ReceiveDump({sim.PortPath(), 9600}, row.text, [&](std::string_view) { called = true; });
            ADD_FAILURE() << "receive went ahead";
        } catch (const InvalidTimeOut& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
        try {
            SendUpload({sim.PortPath(), 9600}, row.text, "h", "u", "t");
            ADD_FAILURE() << "send went ahead";
        } catch (const InvalidTimeOut& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
        EXPECT_FALSE(called);
        EXPECT_FALSE(SetUpByTheLink(sim));
        EXPECT_TRUE(PortOpensAgain(sim.PortPath()));
    }
    EXPECT_EQ(line.Stop(), "");
}

// Blanks before the number are allowed: " 5" is five seconds.
TEST(LinkTimeOutTest, LeadingBlankGivesFiveSecondsAndThePortIsFreeAfter) {
    InstrumentSim sim;
    {
        auto port = OpenLinkPort(sim.PortPath(), 9600, " 5");
        ASSERT_NE(port, nullptr);
        SerialTimeouts timeouts;
        port->GetTimeouts(timeouts);
        EXPECT_EQ(timeouts.ReadIntervalTimeout, 5000u);
        EXPECT_EQ(timeouts.WriteTotalTimeoutConstant, 5000u);
        EXPECT_TRUE(SetUpByTheLink(sim));
    }
    EXPECT_TRUE(PortOpensAgain(sim.PortPath()));
}

// ---- the instrument goes in the middle of an upload ------------------------

struct Unplug {
    const char* name;
    bool (*unplug)(InstrumentSim& sim);
    bool reopens;  // the same port can be opened afterwards
};
void PrintTo(const Unplug& unplug, std::ostream* out) { *out << unplug.name; }

const Unplug kUnplugs[] = {
    {"FarSideCloses",
     [](InstrumentSim& sim) {
         sim.CloseLine();
         return true;
     },
     false},
    {"PortHangsUp", [](InstrumentSim& sim) { return sim.HangUpPort(); }, true},
};

class UnpluggedUploadTest : public ::testing::TestWithParam<Unplug> {};

TEST_P(UnpluggedUploadTest, StopsWithTheReasonAndFreesThePort) {
    InstrumentSim sim;
    // More than the line holds, so that the transmission is still going.
    const std::string uploadLines = LinesOf(400000);
    const std::string frame = BuildUploadFrame("HEAD\r\n", uploadLines, "END\r\n");
    constexpr std::size_t kTakenBeforeUnplug = 100000;
    std::string taken;
    std::atomic<bool> unplugged{true};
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
        if (!GetParam().unplug(sim)) {
            unplugged = false;
            sim.CloseLine();
        }
    });
    LinkOutcome s;
    std::string thrown;
    try {
        s = SendUpload({sim.PortPath(), 9600}, "30", "HEAD\r\n", uploadLines, "END\r\n");
    } catch (const std::exception& e) {
        thrown = e.what();
        sim.CloseLine();  // lets the instrument's wait end
    }
    instrument.Join();
    ASSERT_EQ(thrown, "") << "the transmission threw";
    if (!unplugged) GTEST_SKIP() << "TIOCVHANGUP needs CAP_SYS_ADMIN";

    EXPECT_EQ(s.end, LinkEnd::Broke);
    EXPECT_EQ(s.reason, "the device has gone");
    EXPECT_EQ(s.frameSize, frame.size());
    ASSERT_GE(taken.size(), kTakenBeforeUnplug);
    EXPECT_GE(s.bytes, taken.size());
    EXPECT_LT(s.bytes, frame.size());
    EXPECT_TRUE(frame.compare(0, taken.size(), taken) == 0) << "not the start of the frame";
    EXPECT_TRUE(LockIsFree(sim.PortFd()));
    if (GetParam().reopens) {
        EXPECT_TRUE(PortOpensAgain(sim.PortPath()));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, UnpluggedUploadTest, ::testing::ValuesIn(kUnplugs),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a big dump ------------------------------------------------------------

// Read in reads of 1000 bytes until the short last one; every byte but NUL
// is handed on, in order.
TEST(BigDumpTest, FromAFileInThousandByteReads) {
    TempFolder dir;
    const std::string dump = StressDump(StressBytes());
    const std::string port = dir / "dump.bin";
    WriteWholeFile(port, dump);

    std::vector<std::size_t> expectedSizes;
    for (std::size_t at = 0; at < dump.size(); at += 1000)
        expectedSizes.push_back(WithoutNul(std::string_view(dump).substr(at, 1000)).size());
    std::vector<std::size_t> sizes;
    std::string got;
    got.reserve(dump.size());
    const LinkOutcome r = ReceiveDump({port, 9600}, "5", [&](std::string_view chunk) {
        sizes.push_back(chunk.size());
        got.append(chunk);
    });
    EXPECT_EQ(r.end, LinkEnd::Completed);
    EXPECT_EQ(r.bytes + r.nulBytesDropped, dump.size());
    EXPECT_TRUE(sizes == expectedSizes)
        << sizes.size() << " chunks, expected " << expectedSizes.size();
    const std::string expected = WithoutNul(dump);
    EXPECT_EQ(r.bytes, expected.size());
    EXPECT_TRUE(got == expected) << FirstDifference(got, expected);
}

// The instrument plays as fast as the line takes it. Every read gives a full
// 1000 bytes here, the dump being whole thousands, so each byte is handed on
// as soon as its read is full; the cancel then ends the wait for more. No
// pause of a slow machine can end this receive early.
TEST(BigDumpTest, FromThePseudoTerminalAtFullSpeed) {
    InstrumentSim sim;
    sim.NoSoftwareFlow();
    const std::string dump = StressDump(StressMegabytes() * 1000000);
    const std::string expected = WithoutNul(dump);

    std::mutex mutex;
    std::condition_variable changed;
    std::string got;
    got.reserve(expected.size());
    std::atomic<bool> cancel{false};
    auto receive = std::async(std::launch::async, [&] {
        return ReceiveDump(
            {sim.PortPath(), 38400}, "60",
            [&](std::string_view chunk) {
                std::lock_guard lock(mutex);
                got.append(chunk);
                changed.notify_all();
            },
            &cancel);
    });
    ASSERT_TRUE(sim.WaitForSetUp());
    EXPECT_EQ(sim.Play(dump), dump.size());
    {
        // A safety net for bytes that never come, not a measure.
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::minutes(5),
                         [&] { return got.size() >= expected.size(); });
    }
    cancel = true;
    const LinkOutcome r = receive.get();
    EXPECT_EQ(r.end, LinkEnd::Cancelled) << r.reason;
    EXPECT_EQ(r.nulBytesDropped, dump.size() - expected.size());
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << FirstDifference(got, expected);
    EXPECT_TRUE(PortOpensAgain(sim.PortPath()));
}

}  // namespace
