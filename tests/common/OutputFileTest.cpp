#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>

#include "OutputFile.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

class OutputFileTest : public TempFolderTest {};

TEST_F(OutputFileTest, WritesTheWholeFileAndReplacesAnEarlierOne) {
    const std::string path = Path("a.txt");
    WriteWholeFile(path, "first version, longer\r\n");
    WriteWholeFile(path, std::string("x\0\xff\r\n", 5));
    EXPECT_EQ(ReadWholeFile(path), std::string("x\0\xff\r\n", 5));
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

TEST_F(OutputFileTest, AFileThatCannotBeCreatedNamesTheFileAndTheReason) {
    const std::string path = Path("missing-folder/a.txt");
    try {
        WriteWholeFile(path, "x");
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create file \"" + path + "\": No such file or directory");
    }
    EXPECT_THROW(WriteWholeFile(m_folder.string(), "x"), FileError);  // a folder
    EXPECT_THROW(WriteWholeFile("", "x"), FileError);
}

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

TEST_F(OutputFileTest, ReadingAMissingFileSaysSo) {
    const std::string path = Path("nothing.txt");
    try {
        ReadWholeFile(path);
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + path + "\": No such file or directory");
    }
}

}  // namespace
