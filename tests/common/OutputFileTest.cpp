#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "OutputFile.h"
#include "StoppingThread.h"
#include "SyncRecorder.h"
#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

namespace fs = std::filesystem;

namespace {

class OutputFileTest : public TempFolderTest {};

// The message of a failure: `what` and the file name, then the system's reason,
// which is checked where its text is known (POSIX).
void ExpectFailure(const std::string& message, const std::string& what, const std::string& path,
                   const std::string& posixReason) {
    const std::string start = what + " \"" + path + "\": ";
#ifdef _WIN32
    (void)posixReason;
    EXPECT_EQ(message.substr(0, start.size()), start) << message;
    EXPECT_GT(message.size(), start.size()) << "no reason: " << message;
#else
    EXPECT_EQ(message, start + posixReason);
#endif
}

TEST_F(OutputFileTest, WritesTheWholeFileAndReplacesAnEarlierOne) {
    const std::string path = Path("a.txt");
    WriteWholeFile(path, "first version, longer\r\n");
    // Bytes as they are: no line end is translated, NUL and 0xFF pass.
    const char raw[] = "x\0\xff\r\nlf only\n\x1a";
    const std::string bytes(raw, sizeof raw - 1);
    WriteWholeFile(path, bytes);
    EXPECT_EQ(ReadWholeFile(path), bytes);
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"a.txt"});
}

TEST_F(OutputFileTest, LargeWritesArriveWhole) {
    std::string big;
    for (int i = 0; big.size() < 3u << 20; ++i) big += "line " + std::to_string(i) + "\r\n";
    OutputFile file(Path("big.txt"));
    file.Write(big.substr(0, 100));
    file.Write(big.substr(100));
    file.Write('!');
    file.Commit();
    EXPECT_EQ(ReadWholeFile(Path("big.txt")), big + "!");
}

TEST_F(OutputFileTest, NothingAppearsUntilCommitAndNothingStaysWithout) {
    const std::string path = Path("never.txt");
    {
        OutputFile file(path);
        file.Write("partial");
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_TRUE(FolderEntries(m_folder).empty());
}

// The new name reaches the disk only with its folder: synced after the
// rename, so that a caller that then deletes another copy (a receive's
// recovery file) never holds the only copy in a file a power cut may lose.
TEST_F(OutputFileTest, TheFolderIsSyncedAfterTheFileIsInPlace) {
    using Kind = file_sync::Kind;
    const std::string path = Path("a.txt");
    SyncRecorder disk;
    std::vector<std::string> inPlaceAtSync;
    disk.OnSync([&](Kind kind, const std::string&) {
        inPlaceAtSync.push_back(std::string(kind == Kind::File ? "file " : "folder ") +
                                (fs::exists(path) ? "in place" : "not in place"));
    });
    WriteWholeFile(path, "new");
    EXPECT_EQ(disk.Synced(Kind::Folder), std::vector<std::string>{m_folder.string()});
    EXPECT_EQ(inPlaceAtSync, (std::vector<std::string>{"file not in place", "folder in place"}));
}

TEST_F(OutputFileTest, AFolderSyncThatFailsIsReported) {
    const std::string path = Path("a.txt");
    SyncRecorder disk;
    disk.Refuse(file_sync::Kind::Folder, m_folder.string(), "Input/output error");
    try {
        WriteWholeFile(path, "new");
        ADD_FAILURE() << "no FileError";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot sync folder \"" + m_folder.string() + "\": Input/output error");
    }
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"a.txt"}) << "no temporary left";
}

// A large file may be synced while it is still written; a refused sync is
// a failed save even when the sync at the end goes through.
TEST_F(OutputFileTest, ASyncRefusedWhileALargeFileIsWrittenFailsTheSave) {
    const std::string path = Path("coords.txt");
    WriteWholeFile(path, "earlier\r\n");
    SyncRecorder disk;
    disk.Refuse(file_sync::Kind::File, path, "Input/output error", 1);
    std::string message;
    try {
        OutputFile file(path);
        const std::string piece(1u << 20, 'x');
        for (int i = 0; i < 24; ++i) file.Write(piece);
        file.Commit();
    } catch (const FileError& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Cannot write file \"" + path + "\": Input/output error");
    EXPECT_EQ(ReadWholeFile(path), "earlier\r\n");
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"coords.txt"});
}

#ifndef _WIN32
TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissions) {
    const std::string path = Path("mode.txt");
    WriteWholeFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    WriteWholeFile(path, "new");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(OutputFileTest, WritingThroughALinkReplacesTheLinkedFile) {
    const std::string target = Path("target.txt");
    const std::string link = Path("link.txt");
    WriteWholeFile(target, "old");
    fs::create_symlink(target, link);
    WriteWholeFile(link, "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(target), "new");
}
#endif

TEST_F(OutputFileTest, AFileThatCannotBeCreatedNamesTheFileAndTheReason) {
    const std::string path = Path("missing-folder/a.txt");
    try {
        WriteWholeFile(path, "x");
        FAIL() << "no error";
    } catch (const FileError& e) {
        ExpectFailure(e.what(), "Cannot create file", path, "No such file or directory");
    }
    EXPECT_THROW(WriteWholeFile(m_folder.string(), "x"), FileError);  // a folder
    EXPECT_THROW(WriteWholeFile("", "x"), FileError);
}

#ifndef _WIN32
// A write that fails half-way (here: the file size limit, which holds for
// root too) leaves the earlier file as it was and no temporary file behind.
TEST_F(OutputFileTest, AFailedWriteLeavesTheEarlierFileIntact) {
    const std::string path = Path("coords.txt");
    WriteWholeFile(path, "earlier\r\n");

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    std::string message;
    try {
        WriteWholeFile(path, std::string(4u << 20, 'x'));
    } catch (const FileError& e) {
        message = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(message, "Cannot write file \"" + path + "\": File too large");
    EXPECT_EQ(ReadWholeFile(path), "earlier\r\n");
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"coords.txt"});
}
#endif

TEST_F(OutputFileTest, ReadingAMissingFileSaysSo) {
    const std::string path = Path("nothing.txt");
    try {
        ReadWholeFile(path);
        FAIL() << "no error";
    } catch (const FileError& e) {
        ExpectFailure(e.what(), "Cannot open file", path, "No such file or directory");
    }
}

#ifndef _WIN32
// Bytes of every value, line ends among them, that no shorter period repeats.
std::string Scrambled(std::size_t size) {
    std::mt19937 random(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (auto& c : bytes) c = static_cast<char>(random() % 7 == 0 ? '\n' : random() & 0xff);
    return bytes;
}

// Sizes around the steps of the whole-file read: its first guess where the
// size is unknown (64 KiB) and the most one read(2) takes (8 MiB).
struct ReadSize {
    const char* name;
    std::size_t size;
};

void PrintTo(const ReadSize& size, std::ostream* os) { *os << size.name; }

class ReadWholeFileSizeTest : public TempFolderTest,
                              public ::testing::WithParamInterface<ReadSize> {};

TEST_P(ReadWholeFileSizeTest, ReadsEveryByte) {
    const std::string bytes = Scrambled(GetParam().size);
    WriteBytes(Path("dump.sdr"), bytes);
    const std::string read = ReadWholeFile(Path("dump.sdr"));
    ASSERT_EQ(read.size(), bytes.size());
    EXPECT_TRUE(read == bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ReadWholeFileSizeTest,
                         ::testing::Values(ReadSize{"Empty", 0}, ReadSize{"OneByte", 1},
                                           ReadSize{"Over64KiB", (64u << 10) + 1},
                                           ReadSize{"OneReadBlock", 8u << 20},
                                           ReadSize{"OneByteOverTheReadBlock", (8u << 20) + 1},
                                           ReadSize{"SeveralReadBlocks", (20u << 20) + 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pipe has no size: what the other side writes, in pieces, arrives whole.
TEST_F(OutputFileTest, ReadsAPipeWhole) {
    const std::string fifo = Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string bytes = Scrambled((3u << 20) + 7);
    StoppingThread writer([&](const std::atomic<bool>* stop) {
        // A reader that failed and went away makes write fail, not the whole
        // test program end.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        // Without a reader yet the open fails at once: tried again until the
        // reader comes or the test has ended without one.
        int fd = -1;
        while ((fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && !*stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (fd < 0) return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        for (std::size_t at = 0; at < bytes.size() && !*stop;) {
            const std::size_t piece = std::min<std::size_t>(bytes.size() - at, 1000 + at % 70000);
            const ssize_t n = ::write(fd, bytes.data() + at, piece);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        ::close(fd);
    });
    const std::string read = ReadWholeFile(fifo);
    writer.Join();
    ASSERT_EQ(read.size(), bytes.size());
    EXPECT_TRUE(read == bytes);
}

// The size fstat gives is only a guess: the kernel's own files say 0 (here
// /proc) or 4096 (/sys) whatever they hold.
TEST(ReadWholeFileTest, ReadsFilesWhoseSizeIsWrong) {
    for (const char* path : {"/proc/self/cmdline", "/sys/kernel/mm/transparent_hugepage/enabled"}) {
        if (!fs::exists(path)) continue;
        const std::string read = ReadWholeFile(path);
        EXPECT_FALSE(read.empty()) << path;
        EXPECT_EQ(read, ReadBytes(path)) << path;
    }
}

// A file cut short while it is read (a user saving a shorter version over
// it in place) gives what was there, never a crash: a part of the start at
// least as long as what is left.
TEST_F(OutputFileTest, AFileCutShortWhileItIsReadGivesItsStart) {
    const std::string path = Path("edited.sdr");
    const std::string bytes = Scrambled(24u << 20);
    for (int round = 0; round < 4; ++round) {
        WriteBytes(path, bytes);
        const std::size_t left = bytes.size() / 4 * static_cast<std::size_t>(round);
        StoppingThread cutter(
            [&](const std::atomic<bool>*) { ::truncate(path.c_str(), static_cast<off_t>(left)); });
        const std::string read = ReadWholeFile(path);
        cutter.Join();
        EXPECT_GE(read.size(), left) << "round " << round;
        EXPECT_TRUE(bytes.compare(0, read.size(), read) == 0) << "round " << round;
    }
}
#endif

#ifdef _WIN32
// File names are UTF-8 on Windows: a Persian folder and file name reach the
// system as the user typed them, through the wide-character calls.
TEST_F(OutputFileTest, PersianFolderAndFileNames) {
    const std::u8string folderName = u8"نقشه";
    const std::u8string fileName = u8"نقاط.txt";
    auto bytes = [](const std::u8string& text) {
        return std::string(reinterpret_cast<const char*>(text.data()), text.size());
    };
    // Wide names for the checks, so that no library conversion stands between.
    const std::wstring wideFolder = m_folder.wstring() + L"\\" + L"نقشه";
    ASSERT_TRUE(CreateDirectoryW(wideFolder.c_str(), nullptr));
    // Joined by hand: std::filesystem would read the bytes in the ANSI code page.
    const std::string path = m_folder.string() + "\\" + bytes(folderName) + "\\" + bytes(fileName);

    WriteWholeFile(path, "first\r\n");
    WriteWholeFile(path, "P1,1.000,2.000,3.000,,\r\n");
    EXPECT_EQ(ReadWholeFile(path), "P1,1.000,2.000,3.000,,\r\n");
    // The system holds the name as typed, and nothing else is left in the folder.
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((wideFolder + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(names, std::vector<std::wstring>{L"نقاط.txt"});
}

// The replace fails while another program holds the file without letting it
// be deleted: the earlier file stays whole, and no temporary file is left.
TEST_F(OutputFileTest, AFailedReplaceLeavesTheEarlierFileIntact) {
    const std::string path = Path("coords.txt");
    WriteWholeFile(path, "earlier\r\n");
    HANDLE holder =
        CreateFileW(fs::path(m_folder / "coords.txt").wstring().c_str(), GENERIC_READ,
                    FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::string message;
    try {
        WriteWholeFile(path, "later\r\n");
    } catch (const FileError& e) {
        message = e.what();
    }
    CloseHandle(holder);
    ExpectFailure(message, "Cannot replace file", path, "");
    EXPECT_EQ(ReadWholeFile(path), "earlier\r\n");
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"coords.txt"});
}
#endif

}  // namespace
