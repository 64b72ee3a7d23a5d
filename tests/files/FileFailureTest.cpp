// Files that cannot be written: the command throws FileError naming the file,
// an earlier file of that name stays as it was and no temporary file is left.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "FileCommands.h"
#include "OutputFile.h"
#include "TestFiles.h"

namespace {

// The two h lines take the place of the lines the angle list passes over. 500 records bring each
// command's output above the 4096 byte limit used below, and numbers from 1000 to 1499 keep four
// digits, so the columns stay aligned.
std::string ManyLines() {
    std::string text = "h\r\nh\r\n";
    for (int i = 0; i < 500; ++i)
        text += "08TP            P" + std::to_string(1000 + i) +
                "1234.567        2345.678        345.678         CODE\r\n";
    return text;
}

struct Command {
    const char* name;
    std::function<void(const std::string&)> save;
};

// The lambdas use text without capturing it because it is static, and both statics live until the
// program ends, so the returned reference stays valid.
const std::vector<Command>& Commands() {
    static const std::string text = ManyLines();
    static const std::vector<Command> commands = {
        {"coord",
         [](const std::string& p) { SaveCoordFile(p, text, InstrumentKind::Sokkia, '.'); }},
        {"dxf", [](const std::string& p) { SaveDxfFile(p, text, InstrumentKind::Sokkia, '.'); }},
        {"raw", [](const std::string& p) { SaveRawFile(p, text); }},
        {"ang", [](const std::string& p) { SaveAngFile(p, text, 1); }},
    };
    return commands;
}

// A missing exception is recorded without ending the test, so the remaining commands still run.
void ExpectFileError(const Command& command, const std::string& path) {
    try {
        command.save(path);
        ADD_FAILURE() << command.name << ": no FileError";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + path + "\""), std::string::npos)
            << command.name << ": " << e.what();
    }
}

class FileFailureTest : public TempFolderTest {};

TEST_F(FileFailureTest, MissingFolderOrFileAsFolder) {
    WriteBytes(m_folder / "plain", "a file, not a folder");
    for (const auto& command : Commands()) {
        ExpectFileError(command, Path("missing/out.txt"));
        ExpectFileError(command, Path("plain/out.txt"));
        ExpectFileError(command, Path(""));  // the folder itself
    }
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"plain"});
}

TEST_F(FileFailureTest, ReadOnlyFolderKeepsEarlierFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    const std::string path = Path("old.txt");
    WriteBytes(path, "earlier");
    // Only write permission is withdrawn: read and execute stay so that the old file can be read
    // and the folder listed afterwards.
    std::filesystem::permissions(
        m_folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    for (const auto& command : Commands()) ExpectFileError(command, path);
    EXPECT_EQ(ReadBytes(path), "earlier");
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"old.txt"});
}

// A file size limit makes the writes fail part way, as a full disk would,
// and works for root too.
class FileSizeLimit {
  public:
    // SIGXFSZ would by default end the process at a write past the limit; with the signal ignored,
    // the write fails with EFBIG and the command can report it.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        // Only the soft limit goes down. A lowered hard limit could not be raised again without
        // privileges, so the destructor could not restore it.
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool set() const { return m_set; }

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

TEST_F(FileFailureTest, FailedWriteKeepsEarlierFileAndLeavesNoTemporary) {
    const std::string path = Path("old.txt");
    WriteBytes(path, "earlier");
    for (const auto& command : Commands()) {
        SCOPED_TRACE(command.name);
        {
            // The limit holds for the whole process, so the inner block ends it before the file is
            // checked and saved again.
            FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.set());
            ExpectFileError(command, path);
        }
        EXPECT_EQ(ReadBytes(path), "earlier");
        EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"old.txt"});
        // and the same command succeeds once there is room
        command.save(path);
        // An output of 4096 bytes or less would fit under the limit, and the save above would have
        // had no reason to fail.
        EXPECT_GT(ReadBytes(path).size(), 4096u);
        WriteBytes(path, "earlier");
    }
}

}  // namespace
