// quorvane-cli's commands on names that the narrow calls of Windows cannot
// hold: Persian folders and files, a path of 300 characters, standard input
// and output, and a name that is not UTF-8. Each command's output under such
// names must be the bytes it writes under plain ones.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FileHandle.h"
#include "InputFile.h"
#include "OutputFile.h"
#include "RunProgram.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

// A UTF-8 name as a path, whatever the system's narrow code page.
fs::path U8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

std::size_t CharacterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

const char kSdrDump[] =
    "00NMSDR33 V04-04.02     01-Jan-02 00:00 211121\r\n"
    "08TP             N5229654.576       30806.140       178.436         T               \r\n"
    "08TP              P2-12.0005        2.0005          0               \r\n";
const char kPentax[] =
    "head\r\nhead\r\n0001AAA 123.4520,\r\n0001BBB  89.5930,\r\n0001PPD   1.5000,\r\n";
const char kList[] = "N52 29654.576 30806.140 178.436 T\r\nP2 1 2 3\r\n";

struct Command {
    const char* name;
    std::vector<std::string> options;
    const char* input;
};

const Command kCommands[] = {
    {"coord", {"--instrument", "sokkia"}, kSdrDump},
    {"dxf", {"--instrument", "sokkia"}, kSdrDump},
    {"raw", {}, kSdrDump},
    {"angle", {"--instrument", "pentax"}, kPentax},
    {"convert", {}, kList},
    {"import", {}, kList},
    {"plot", {"--instrument", "sokkia"}, kSdrDump},
    {"frame", {}, kList},
};

void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

class CliFileNames : public TempFolderTest {
  protected:
    int m_runs = 0;
    // `relative` under the test's folder, as UTF-8.
    std::string At(const std::string& relative) const { return m_folder.string() + "/" + relative; }
    void Put(const std::string& relative, const std::string& bytes) {
        WriteWholeFile(At(relative), bytes);
    }
    std::string Get(const std::string& relative) const { return ReadWholeFile(At(relative)); }
    void Folder(const std::string& relative) { fs::create_directories(U8(At(relative))); }

    CliRun Cli(const std::vector<std::string>& words, const std::string& stdinFile = "") {
        // A fresh name each run: Wine may still hold the last run's files.
        const std::string number = std::to_string(++m_runs);
        const std::string out = ".out" + number, err = ".err" + number;
        const ProgramRun program =
            RunProgram(QUORVANE_CLI, words, m_folder.string(), stdinFile, At(out), At(err));
        CliRun run{program.status, Get(out), program.failure.empty() ? Get(err) : program.failure};
        fs::remove(m_folder / out);
        fs::remove(m_folder / err);
        return run;
    }
    CliRun Cli(const Command& command, const std::string& input, const std::string& output,
               const std::string& stdinFile = "") {
        std::vector<std::string> words = {command.name};
        words.insert(words.end(), command.options.begin(), command.options.end());
        words.push_back(input);
        words.push_back(output);
        return Cli(words, stdinFile);
    }

    // What `command` writes for its input under plain names.
    std::string PlainOutput(const Command& command) {
        Put("plain-in.txt", command.input);
        const CliRun run = Cli(command, At("plain-in.txt"), At("plain-out.txt"));
        EXPECT_EQ(run.status, 0) << run.err;
        std::string bytes = Get("plain-out.txt");
        EXPECT_FALSE(bytes.empty());
        return bytes;
    }
};

class EveryCommand : public CliFileNames, public testing::WithParamInterface<Command> {};

TEST_P(EveryCommand, ReadsAndWritesPersianFolderAndFileNames) {
    const Command& command = GetParam();
    const std::string expected = PlainOutput(command);
    Folder("برداشت ۱۴۰۲/ورودی");
    Folder("خروجی ها");
    Put("برداشت ۱۴۰۲/ورودی/نقاط شمال.txt", command.input);
    // Absolute names, and names relative to the working folder.
    CliRun run = Cli(command, At("برداشت ۱۴۰۲/ورودی/نقاط شمال.txt"), At("خروجی ها/نتیجه.txt"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("خروجی ها/نتیجه.txt"), expected);
    run = Cli(command, "برداشت ۱۴۰۲/ورودی/نقاط شمال.txt", "خروجی ها/نسخه دوم.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("خروجی ها/نسخه دوم.txt"), expected);
    // A missing Persian name is named in the message as given.
    run = Cli(command, "برداشت ۱۴۰۲/گم شده.txt", "خروجی ها/هیچ.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("Cannot open file \"برداشت ۱۴۰۲/گم شده.txt\": ", 0), 0u) << run.err;
    EXPECT_FALSE(FileExists(At("خروجی ها/هیچ.txt")));
}

TEST_P(EveryCommand, TakesStandardInputAndOutput) {
    const Command& command = GetParam();
    const std::string expected = PlainOutput(command);
    const CliRun run = Cli(command, "-", "-", At("plain-in.txt"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
}

TEST_P(EveryCommand, ReadsAndWritesAPathOf300Characters) {
    const Command& command = GetParam();
    const std::string expected = PlainOutput(command);
    std::string folder = "پوشه ای با نامی بسیار بلند برای آزمودن مسیرهای طولانی";
    while (CharacterCount(At(folder)) < 300) folder += "/" + folder.substr(0, folder.find('/'));
    Folder(folder);
    const std::string input = folder + "/ورودی با نامی بلند.txt";
    const std::string output = folder + "/خروجی با نامی بلند.txt";
    ASSERT_GE(CharacterCount(At(output)), 300u);
    Put(input, command.input);
    const CliRun run = Cli(command, At(input), At(output));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get(output), expected);
}

std::string CommandName(const testing::TestParamInfo<Command>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Commands, EveryCommand, testing::ValuesIn(kCommands), CommandName);

TEST_F(CliFileNames, ImportAppendsToAnExistingPersianNamedFile) {
    Folder("دریافت ها");
    Put("دریافت ها/دریافت امروز.txt", "earlier line\r\n");
    Put("فهرست.txt", "A1 1 2 3 K\n");
    const std::string appended = "A1,+00000001.000,+00000002.000,+00000003.000,K,\r\n";
    for (int time = 1; time <= 2; ++time) {
        const CliRun run = Cli({"import", "فهرست.txt", At("دریافت ها/دریافت امروز.txt")});
        EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(Get("دریافت ها/دریافت امروز.txt"), "earlier line\r\n" + appended + appended);

    // The list from standard input, appended the same way.
    const CliRun run = Cli({"import", "-", "دریافت ها/دریافت امروز.txt"}, At("فهرست.txt"));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("دریافت ها/دریافت امروز.txt"),
              "earlier line\r\n" + appended + appended + appended);
}

// The link commands with a plain file in place of the port: receive appends
// what the "port" holds to a Persian-named file, send reads a Persian-named
// upload and writes the frame that frame makes.
TEST_F(CliFileNames, ReceiveAndSendWithPersianNames) {
    Folder("دریافت ها");
    Put("port.txt", kSdrDump);
    Put("دریافت ها/داده های امروز.txt", "earlier\r\n");
    CliRun run = Cli(
        {"receive", "--port", "port.txt", "--timeout", "1", At("دریافت ها/داده های امروز.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("دریافت ها/داده های امروز.txt"), std::string("earlier\r\n") + kSdrDump);

    Put("ارسال.txt", kList);
    run = Cli({"frame", "ارسال.txt", "frame.bin"});
    EXPECT_EQ(run.status, 0) << run.err;
    Put("sent.bin", "");
    run = Cli({"send", "--port", "sent.bin", "--timeout", "1", At("ارسال.txt")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("sent.bin"), Get("frame.bin"));
}

#ifdef _WIN32
// A Windows name may hold a lone surrogate; as UTF-8 it is no text at all.
// The tool refuses it rather than open a file of another name.
TEST_F(CliFileNames, RefusesANameThatIsNotUtf8) {
    Put("dump.txt", kSdrDump);
    const std::string bad = "bad\xED\xA0\x80.txt";  // U+D800 alone
    const std::vector<std::string> before = FolderEntries(m_folder);
    CliRun run = Cli({"coord", "dump.txt", bad});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot create file \"" + bad + "\": the name is not valid UTF-8\n");
    run = Cli({"raw", bad, "copy.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot open file \"" + bad + "\": the name is not valid UTF-8\n");
    run = Cli({"import", "dump.txt", bad});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("the name is not valid UTF-8"), std::string::npos) << run.err;
    EXPECT_EQ(FolderEntries(m_folder), before);
}
#else
// On POSIX systems a name is bytes: one that is not UTF-8 names that file.
TEST_F(CliFileNames, TakesANameThatIsNotUtf8AsItsBytes) {
    Put("dump.txt", kSdrDump);
    const std::string bad = "bad\xff.txt";
    const CliRun run = Cli({"raw", "dump.txt", bad});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(m_folder / bad), kSdrDump);
}
#endif

}  // namespace
