// What the holder lookup reads of lock files and /proc: a file that is gone,
// or is no file, while it is looked at reads as nothing, never as a throw.
// And the UUCP lock file itself, taken by several programs at once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "PortHolders.h"
#include "TestFiles.h"

namespace {

struct SmallFileCase {
    const char* name;
    // Makes the thing to read in `folder`; gives its path.
    std::function<std::string(const TempFolder& folder)> make;
    std::string expected;
};
void PrintTo(const SmallFileCase& row, std::ostream* out) { *out << row.name; }

class SmallFile : public ::testing::TestWithParam<SmallFileCase> {};

TEST_P(SmallFile, ReadsWhatIsThereOrNothing) {
    TempFolder folder("quorvane-holders");
    const std::string path = GetParam().make(folder);
    std::string read;
    EXPECT_NO_THROW(read = ReadSmallFile(path));
    EXPECT_EQ(read, GetParam().expected);
}

std::string Written(const TempFolder& folder, const std::string& bytes) {
    WriteBytes(folder / "LCK..ttyUSB0", bytes);
    return folder / "LCK..ttyUSB0";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SmallFile,
    ::testing::Values(
        SmallFileCase{"a_lock_file", [](const TempFolder& f) { return Written(f, "      4121\n"); },
                      "      4121\n"},
        SmallFileCase{"empty", [](const TempFolder& f) { return Written(f, ""); }, ""},
        SmallFileCase{"longer_than_4096_bytes",
                      [](const TempFolder& f) { return Written(f, std::string(10000, 'x')); },
                      std::string(4096, 'x')},
        SmallFileCase{"gone", [](const TempFolder& f) { return f / "LCK..ttyUSB0"; }, ""},
        // Opens, and fails at the read: the case a stream throws on.
        SmallFileCase{"a_folder", [](const TempFolder& f) { return f.path().string(); }, ""},
        // The entry of a descriptor closed between the look and the read.
        SmallFileCase{"fdinfo_of_a_closed_descriptor",
                      [](const TempFolder& f) {
                          const int fd = ::open(f.path().c_str(), O_RDONLY | O_CLOEXEC);
                          const std::string entry = "/proc/self/fdinfo/" + std::to_string(fd);
                          ::close(fd);
                          return entry;
                      },
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the lock file taken by several programs at once ---------------------------

// One round of takers: forked programs, released together, that each try to
// take the lock, say whether they did, and stay alive until the round ends.
class TakersAtOnce {
  public:
    struct Answer {
        pid_t pid;
        bool taken;
        bool named;  // the holder, when not taken
    };

    TakersAtOnce(const std::string& lock, int takers) {
        if (::pipe(m_go) != 0 || ::pipe(m_said) != 0 || ::pipe(m_end) != 0) return;
        for (int i = 0; i < takers; ++i) {
            const pid_t child = ::fork();
            if (child == 0) Take(lock);
            if (child > 0) m_takers.push_back(child);
        }
        CloseEnd(m_go[0]);
        CloseEnd(m_said[1]);
        CloseEnd(m_end[0]);
    }
    ~TakersAtOnce() {
        CloseEnd(m_go[1]);
        CloseEnd(m_end[1]);
        for (const pid_t taker : m_takers) ::waitpid(taker, nullptr, 0);
        CloseEnd(m_said[0]);
    }
    TakersAtOnce(const TakersAtOnce&) = delete;
    TakersAtOnce& operator=(const TakersAtOnce&) = delete;

    // Lets them all go, and gives what each one did.
    std::vector<Answer> Go() {
        CloseEnd(m_go[1]);
        std::vector<Answer> answers;
        Answer answer{};
        while (answers.size() < m_takers.size() &&
               ::read(m_said[0], &answer, sizeof answer) == sizeof answer)
            answers.push_back(answer);
        return answers;
    }

  private:
    [[noreturn]] void Take(const std::string& lock) {
        CloseEnd(m_go[1]);
        CloseEnd(m_said[0]);
        CloseEnd(m_end[1]);
        char none = 0;
        (void)!::read(m_go[0], &none, 1);  // the end of the pipe: all go
        Answer answer{::getpid(), false, false};
        answer.named = !TakeLockFile(lock, answer.taken).empty();
        (void)!::write(m_said[1], &answer, sizeof answer);
        (void)!::read(m_end[0], &none, 1);
        ::_exit(0);
    }
    static void CloseEnd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    int m_go[2] = {-1, -1};
    int m_said[2] = {-1, -1};
    int m_end[2] = {-1, -1};
    std::vector<pid_t> m_takers;
};

// A taker that finds the lock before its pid is in it must not call it stale.
TEST(LockFile, TakersAtOnceLeaveOneLockWithThePidOfTheOneThatTookIt) {
    TempFolder folder("quorvane-lock");
    const std::string lock = folder / "LCK..ttyUSB0";
    constexpr int kTakers = 4;
    int badRounds = 0;
    std::string firstBad;
    for (int round = 0; round < 100; ++round) {
        std::string bad;
        {
            TakersAtOnce takers(lock, kTakers);
            const std::vector<TakersAtOnce::Answer> answers = takers.Go();
            ASSERT_EQ(answers.size(), static_cast<std::size_t>(kTakers));
            int taken = 0;
            pid_t holder = -1;
            for (const auto& answer : answers) {
                if (!answer.taken) continue;
                ++taken;
                holder = answer.pid;
            }
            char expected[32];
            std::snprintf(expected, sizeof expected, "%10ld\n", static_cast<long>(holder));
            const std::string inLock = ReadSmallFile(lock);
            if (taken != 1 || inLock != expected)
                bad = std::to_string(taken) + " took it; the lock holds \"" + inLock + "\"";
        }
        ::unlink(lock.c_str());
        if (bad.empty()) continue;
        if (badRounds++ == 0) firstBad = "round " + std::to_string(round) + ": " + bad;
    }
    EXPECT_EQ(badRounds, 0) << firstBad;
    EXPECT_EQ(FolderEntries(folder.path()), std::vector<std::string>{}) << "a file left behind";
}

// The lock text of `pid`, as the takers write it.
std::string LockText(long pid) {
    char text[32];
    std::snprintf(text, sizeof text, "%10ld\n", pid);
    return text;
}

// The pid of a program that has ended.
pid_t EndedPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return child;
}

struct StaleTakersCase {
    const char* name;
    int takers;
};
void PrintTo(const StaleTakersCase& row, std::ostream* out) { *out << row.name; }

class StaleLock : public ::testing::TestWithParam<StaleTakersCase> {};

// Takers that find a stale lock at once each take it away and write their
// own: one of them must not take away the fresh lock another has just written.
TEST_P(StaleLock, TakenAtOnceIsTakenByOneAndTheOthersNameIt) {
    TempFolder folder("quorvane-lock");
    const std::string lock = folder / "LCK..ttyUSB0";
    const int kTakers = GetParam().takers;
    int badRounds = 0;
    std::string firstBad;
    for (int round = 0; round < 200; ++round) {
        const pid_t ended = EndedPid();
        ASSERT_GT(ended, 0);
        WriteBytes(lock, LockText(ended));
        std::string bad;
        {
            TakersAtOnce takers(lock, kTakers);
            const std::vector<TakersAtOnce::Answer> answers = takers.Go();
            ASSERT_EQ(answers.size(), static_cast<std::size_t>(kTakers));
            int taken = 0, named = 0;
            pid_t holder = -1;
            for (const auto& answer : answers) {
                named += answer.named;
                if (!answer.taken) continue;
                ++taken;
                holder = answer.pid;
            }
            const std::string inLock = ReadSmallFile(lock);
            if (taken != 1 || named != kTakers - 1 || inLock != LockText(holder))
                bad = std::to_string(taken) + " took it, " + std::to_string(named) +
                      " named a holder; the lock holds \"" + inLock + "\"";
            if (FolderEntries(folder.path()) != std::vector<std::string>{"LCK..ttyUSB0"})
                bad += " and a file of a taker is left";
        }
        ::unlink(lock.c_str());
        if (bad.empty()) continue;
        if (badRounds++ == 0) firstBad = "round " + std::to_string(round) + ": " + bad;
    }
    EXPECT_EQ(badRounds, 0) << firstBad;
}

INSTANTIATE_TEST_SUITE_P(Takers, StaleLock,
                         ::testing::Values(StaleTakersCase{"two", 2}, StaleTakersCase{"four", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a lock whose pid another program has now -----------------------------------

// A program that lives until the test lets it go.
class LivingProgram {
  public:
    LivingProgram() {
        if (::pipe(m_end) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_end[1]);
            char none = 0;
            (void)!::read(m_end[0], &none, 1);
            ::_exit(0);
        }
        ::close(m_end[0]);
    }
    ~LivingProgram() {
        ::close(m_end[1]);
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    LivingProgram(const LivingProgram&) = delete;
    LivingProgram& operator=(const LivingProgram&) = delete;
    pid_t Pid() const { return m_pid; }

  private:
    int m_end[2] = {-1, -1};
    pid_t m_pid = -1;
};

// When the lock was written, by the clock of now; both programs started a
// moment ago.
enum class WhenWritten {
    WhileItRan,
    BeforeItStarted,  // and after the boot
    // By a clock set forward since (one that was years behind at the boot):
    // a live lock that looks older than the system.
    BeforeTheBoot,
    // By a clock set back since.
    InTheFuture,
};

struct LockTimeCase {
    const char* name;
    bool ownPid;  // the lock names this program; else a program started for the test
    WhenWritten written;
    bool taken;
};
void PrintTo(const LockTimeCase& row, std::ostream* out) { *out << row.name; }

class LockTime : public ::testing::TestWithParam<LockTimeCase> {};

// A process that started after its pid's lock was written did not write it:
// the lock's program has ended, and the lock is stale. Unless the clock was
// set since: a lock that looks older than the system, or newer than now,
// stays held.
TEST_P(LockTime, ALockWrittenBeforeItsPidsProgramStartedIsStale) {
    const LockTimeCase& row = GetParam();
    TempFolder folder("quorvane-lock");
    const std::string lock = folder / "LCK..ttyUSB0";
    LivingProgram other;
    ASSERT_GT(other.Pid(), 0);
    const long pid = row.ownPid ? static_cast<long>(::getpid()) : static_cast<long>(other.Pid());
    WriteBytes(lock, LockText(pid));
    timespec written[2] = {}, sinceBoot{};
    ::clock_gettime(CLOCK_REALTIME, &written[0]);
    ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot);
    // An hour before, unless the system has run for less.
    const long before = std::min<long>(3600, sinceBoot.tv_sec / 2);
    switch (row.written) {
        case WhenWritten::WhileItRan:
            break;
        case WhenWritten::BeforeItStarted:
            ASSERT_GT(before, 1) << "the system started a moment ago";
            written[0].tv_sec -= before;
            break;
        case WhenWritten::BeforeTheBoot:
            written[0].tv_sec -= sinceBoot.tv_sec + 10L * 365 * 24 * 3600;
            break;
        case WhenWritten::InTheFuture:
            written[0].tv_sec += 3600;
            break;
    }
    written[1] = written[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, lock.c_str(), written, 0), 0);

    const std::string named = LockFileHolder(lock);
    bool taken = false;
    const std::string holder = TakeLockFile(lock, taken);
    EXPECT_EQ(taken, row.taken);
    EXPECT_EQ(named, holder) << "the holder named is not the one that refuses";
    if (row.taken || row.ownPid) {
        EXPECT_EQ(holder, "");
    } else {
        const std::string end = "(pid " + std::to_string(pid) + ")";
        EXPECT_TRUE(holder.size() > end.size() &&
                    holder.compare(holder.size() - end.size(), end.size(), end) == 0)
            << holder;
    }
    EXPECT_EQ(ReadSmallFile(lock), LockText(row.taken ? ::getpid() : pid));
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LockTime,
    ::testing::Values(LockTimeCase{"written_while_its_program_ran", false, WhenWritten::WhileItRan,
                                   false},
                      LockTimeCase{"written_an_hour_before_its_program_started", false,
                                   WhenWritten::BeforeItStarted, true},
                      LockTimeCase{"this_programs_pid_written_while_it_ran", true,
                                   WhenWritten::WhileItRan, false},
                      LockTimeCase{"this_programs_pid_written_before_it_started", true,
                                   WhenWritten::BeforeItStarted, true},
                      LockTimeCase{"written_before_the_boot_by_a_clock_set_forward_since", false,
                                   WhenWritten::BeforeTheBoot, false},
                      LockTimeCase{"this_programs_pid_written_before_the_boot", true,
                                   WhenWritten::BeforeTheBoot, false},
                      LockTimeCase{"written_in_the_future_by_a_clock_set_back_since", false,
                                   WhenWritten::InTheFuture, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
