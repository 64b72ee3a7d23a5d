#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CaseName.h"
#include "LineBlocks.h"
#include "TestFiles.h"
#include "TextLines.h"

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#endif

namespace {

// The lines ForEachLine finds in each of `pieces`, one piece after another.
std::vector<std::string> LinesOf(const std::vector<std::string>& pieces) {
    std::vector<std::string> lines;
    for (const std::string& piece : pieces)
        ForEachLine(piece, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

// The longest line of `text` with its line break.
std::size_t LongestLine(const std::string& text) {
    std::size_t longest = 0;
    for (std::string_view line : SplitLines(text)) {
        std::size_t end = static_cast<std::size_t>(line.data() - text.data()) + line.size();
        if (end < text.size()) end += text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        longest = std::max(longest, end - static_cast<std::size_t>(line.data() - text.data()));
    }
    return longest;
}

// Blocks cut from `text` with `blockSize`: they give the text back, each but
// the last ends just after a line break, and their lines are the text's.
void ExpectWholeLines(const std::string& text, const std::vector<std::string>& blocks,
                      std::size_t blockSize) {
    std::string joined;
    for (const std::string& block : blocks) joined += block;
    EXPECT_EQ(Quoted(joined), Quoted(text));
    const std::size_t most = 2 * std::max(blockSize, LongestLine(text));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::string& block = blocks[i];
        EXPECT_FALSE(block.empty()) << "block " << i;
        if (block.empty()) continue;
        // Near the block size: larger only where a line is.
        EXPECT_LE(block.size(), most) << "block " << i << ": " << Quoted(block);
        if (i + 1 == blocks.size()) break;
        // A CR whose LF starts the next block would split one line break in two.
        const bool endsLine =
            block.back() == '\n' ||
            (block.back() == '\r' && (blocks[i + 1].empty() || blocks[i + 1][0] != '\n'));
        EXPECT_TRUE(endsLine) << "block " << i << " ends inside a line: " << Quoted(block)
                              << " then " << Quoted(blocks[i + 1]);
    }
    std::vector<std::string> lines;
    for (std::string_view line : SplitLines(text)) lines.emplace_back(line);
    EXPECT_EQ(LinesOf(blocks), lines);
}

// A reading that goes on after the dump is done, with empty blocks, ends
// here rather than never: no dump has more blocks than bytes.
bool TooMany(const std::vector<std::string>& blocks, const std::string& text) {
    return blocks.size() > text.size() + 1;
}

// The blocks of `text` read by OfText; they must be views into `text`.
std::vector<std::string> BlocksOfText(const std::string& text, std::size_t blockSize) {
    LineBlocks blocks = LineBlocks::OfText(text, blockSize);
    const bool single = blocks.IsSingleBlock();
    std::vector<std::string> got;
    LineBlock block;
    std::size_t at = 0;
    while (blocks.Next(block)) {
        EXPECT_EQ(static_cast<const void*>(block.lines.data()),
                  static_cast<const void*>(text.data() + at))
            << "block " << got.size() << " is no view into the text";
        at += block.lines.size();
        got.emplace_back(block.lines);
        if (TooMany(got, text)) {
            ADD_FAILURE() << "endless blocks";
            break;
        }
    }
    EXPECT_FALSE(blocks.Next(block)) << "a block after the end";
    if (single) {
        EXPECT_LE(got.size(), 1u);
    }
    return got;
}

// The blocks of the file `path` read into one LineBlock, again and again.
std::vector<std::string> BlocksOfFile(const std::string& path, const std::string& text,
                                      std::size_t blockSize, LineBlock& block) {
    LineBlocks blocks = LineBlocks::OfFile(path, blockSize);
    const bool single = blocks.IsSingleBlock();
    std::vector<std::string> got;
    while (blocks.Next(block)) {
        got.emplace_back(block.lines);
        if (TooMany(got, text)) {
            ADD_FAILURE() << "endless blocks";
            break;
        }
    }
    EXPECT_FALSE(blocks.Next(block)) << "a block after the end";
    // A file as large as a block may end in a CR, or in no line break, that
    // only a further read can show to be the end.
    if (single && text.size() < blockSize) {
        EXPECT_LE(got.size(), 1u);
    }
    return got;
}

// The blocks of the file `path` read into three LineBlocks in turn, as
// blocks converted on several threads are: each block must stay as it was
// while the other two are read into.
std::vector<std::string> BlocksOfFileInTurn(const std::string& path, const std::string& text,
                                            std::size_t blockSize,
                                            std::array<LineBlock, 3>& inTurn) {
    LineBlocks blocks = LineBlocks::OfFile(path, blockSize);
    std::vector<std::string> got;
    std::array<std::string, 3> held;
    std::array<bool, 3> holds{};
    for (std::size_t next = 0;; next = (next + 1) % inTurn.size()) {
        if (!blocks.Next(inTurn[next])) break;
        held[next] = std::string(inTurn[next].lines);
        holds[next] = true;
        got.push_back(held[next]);
        for (std::size_t other = 0; other < inTurn.size(); ++other) {
            if (other != next && holds[other]) {
                EXPECT_EQ(Quoted(inTurn[other].lines), Quoted(held[other]))
                    << "block " << got.size() - 1 << " changed an earlier one";
            }
        }
        if (TooMany(got, text)) {
            ADD_FAILURE() << "endless blocks";
            break;
        }
    }
    return got;
}

struct DumpCase {
    std::string text;
};

void PrintTo(const DumpCase& c, std::ostream* os) { *os << Quoted(c.text); }

// Many lines of many lengths, every kind of line break among them.
std::string ManyLines() {
    const char* const breaks[] = {"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    std::string text;
    for (int i = 0; i < 60; ++i)
        text +=
            std::string(static_cast<std::size_t>(i * 7 % 13), char('a' + i % 26)) + breaks[i % 5];
    return text;
}

const std::string kLongLine(70, 'L');

const DumpCase kDumps[] = {
    {"P1,1.000,2.000\r\nP2,3.000,4.000\r\nP3\r\n"},
    {"one\ntwo\nthree\n"},
    {"one\rtwo\rthree\r"},
    {"a\n\rb\n\rc\n\r"},
    {"a\r\nb\nc\rd\r\n\ne\r\rf\n\r\ng"},
    {"\r\n"},
    {"\n"},
    {"\r"},
    {""},
    {"P1,1.000\r\nP2,3.000\r\nno final break"},
    {"ab\r\ncd\nef\r"},
    {"x\r\r\r\r\r\r\ry\r\r"},
    {"\r\r\n\r\r\n\r"},
    {"short\r\n" + kLongLine + "\r\nend\r\n"},
    {kLongLine + "\r\n" + kLongLine},
    {kLongLine + "\r" + kLongLine + "\n"},
    {"\x80\xff\xa0\r\n\xfe\xc3\xa9\n\x8d\x8a\r\xff"},
    {std::string("a\0b\r\n\0\0\r\0\n\0", 12)},
    {ManyLines()},
};

class LineBlocksDumpTest : public TempFolderTest, public ::testing::WithParamInterface<DumpCase> {};

// Every block size small enough to cut at each place of the short texts, and
// some larger than any of them.
const std::size_t kBlockSizes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13,  14,
                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 64, 100, 4096};

TEST_P(LineBlocksDumpTest, BlocksHoldWholeLinesOfText) {
    const std::string& text = GetParam().text;
    for (std::size_t blockSize : kBlockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        ExpectWholeLines(text, BlocksOfText(text, blockSize), blockSize);
    }
}

TEST_P(LineBlocksDumpTest, BlocksHoldWholeLinesOfFile) {
    const std::string& text = GetParam().text;
    const std::string path = Path("dump.sdr");
    WriteBytes(path, text);
    // The same LineBlocks for every size in turn: what an earlier dump left in
    // them must not show in the next one's blocks.
    LineBlock reused;
    std::array<LineBlock, 3> inTurn;
    for (std::size_t blockSize : kBlockSizes) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        {
            SCOPED_TRACE("one LineBlock");
            ExpectWholeLines(text, BlocksOfFile(path, text, blockSize, reused), blockSize);
        }
        {
            SCOPED_TRACE("three LineBlocks in turn");
            ExpectWholeLines(text, BlocksOfFileInTurn(path, text, blockSize, inTurn), blockSize);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dumps, LineBlocksDumpTest, ::testing::ValuesIn(kDumps),
                         NameByText<&DumpCase::text>());

class LineBlocksTest : public TempFolderTest {};

// Several MiB of lines in the blocks the program uses.
TEST_F(LineBlocksTest, ALargeDumpTakesSeveralDefaultBlocks) {
    std::string text;
    for (int i = 0; text.size() < (5u << 19); ++i)
        text += "P" + std::to_string(i) + ",1234.567,9876.543,12.345,CODE" +
                (i % 3 == 0 ? "\n" : "\r\n");
    const std::string path = Path("large.sdr");
    WriteBytes(path, text);

    EXPECT_FALSE(LineBlocks::OfText(text).IsSingleBlock());
    EXPECT_FALSE(LineBlocks::OfFile(path).IsSingleBlock());
    const std::vector<std::string> ofText = BlocksOfText(text, LineBlocks::kBlockSize);
    EXPECT_GE(ofText.size(), 2u);
    ExpectWholeLines(text, ofText, LineBlocks::kBlockSize);
    LineBlock block;
    const std::vector<std::string> ofFile = BlocksOfFile(path, text, LineBlocks::kBlockSize, block);
    EXPECT_GE(ofFile.size(), 2u);
    ExpectWholeLines(text, ofFile, LineBlocks::kBlockSize);
}

// A dump no larger than a block seems to be one block, from a text and from a
// file alike; one byte more seems not to be.
TEST_F(LineBlocksTest, IsSingleBlockBySize) {
    const struct {
        std::size_t textSize;
        std::size_t blockSize;
        bool single;
    } cases[] = {
        {0, 16, true},   {5, 16, true},    {16, 16, true},
        {17, 16, false}, {200, 16, false}, {1000, LineBlocks::kBlockSize, true},
        {1, 1, true},    {2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.textSize) + " bytes, blocks of " +
                     std::to_string(c.blockSize));
        std::string text;
        for (std::size_t i = 0; i < c.textSize; ++i) text += i % 4 == 3 ? '\n' : 'x';
        const std::string path = Path("dump-" + std::to_string(c.textSize) + ".sdr");
        WriteBytes(path, text);
        EXPECT_EQ(LineBlocks::OfText(text, c.blockSize).IsSingleBlock(), c.single);
        EXPECT_EQ(LineBlocks::OfFile(path, c.blockSize).IsSingleBlock(), c.single);
    }
    EXPECT_TRUE(LineBlocks::OfText("P1\r\nP2\r\n").IsSingleBlock());
}

// The whole dump tells, however much of it has been read.
TEST_F(LineBlocksTest, IsSingleBlockIsTheSameBeforeAndAfterReading) {
    const std::string text = "P1,1.000\r\nP2,2.000\r\nP3,3.000\r\n";
    const std::string path = Path("dump.sdr");
    WriteBytes(path, text);
    for (std::size_t blockSize : {std::size_t(10), text.size() - 1, text.size()}) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const bool single = text.size() <= blockSize;
        LineBlocks ofText = LineBlocks::OfText(text, blockSize);
        LineBlocks ofFile = LineBlocks::OfFile(path, blockSize);
        LineBlock block;
        for (int read = 0; read < 4; ++read) {
            SCOPED_TRACE(std::to_string(read) + " blocks read");
            EXPECT_EQ(ofText.IsSingleBlock(), single) << "text";
            EXPECT_EQ(ofFile.IsSingleBlock(), single) << "file";
            ofText.Next(block);
            ofFile.Next(block);
        }
    }
}

// Each block after `from` is at most `blockSize` bytes and the rest of the line
// it cuts into.
void ExpectBlocksNear(const std::vector<std::string>& blocks, std::size_t from,
                      std::size_t blockSize, std::size_t longestLine) {
    for (std::size_t i = from; i < blocks.size(); ++i)
        EXPECT_LE(blocks[i].size(), blockSize + longestLine)
            << "block " << i << " of " << blocks.size() << ": " << Quoted(blocks[i]);
}

// Short lines of 11 bytes each.
std::string ShortLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "P" + std::to_string(100 + i) + ",1.000\r\n";
    return text;
}

TEST_F(LineBlocksTest, LimitBlockSizeCutsTheBlocksThatFollow) {
    const std::string text = ShortLines(40);
    const std::string path = Path("dump.sdr");
    WriteBytes(path, text);
    // Limited before any block is read, and after the first one.
    for (int readFirst : {0, 1}) {
        SCOPED_TRACE(readFirst ? "limited after a block" : "limited at the start");
        LineBlocks ofText = LineBlocks::OfText(text, 200);
        LineBlocks ofFile = LineBlocks::OfFile(path, 200);
        std::vector<std::string> fromText, fromFile;
        LineBlock textBlock, fileBlock;
        for (int i = 0; i < readFirst; ++i) {
            if (ofText.Next(textBlock)) fromText.emplace_back(textBlock.lines);
            if (ofFile.Next(fileBlock)) fromFile.emplace_back(fileBlock.lines);
        }
        ofText.LimitBlockSize(20);
        ofFile.LimitBlockSize(20);
        while (ofText.Next(textBlock) && !TooMany(fromText, text))
            fromText.emplace_back(textBlock.lines);
        while (ofFile.Next(fileBlock) && !TooMany(fromFile, text))
            fromFile.emplace_back(fileBlock.lines);
        {
            SCOPED_TRACE("text");
            ExpectWholeLines(text, fromText, 200);
            ExpectBlocksNear(fromText, std::size_t(readFirst), 20, 11);
        }
        {
            SCOPED_TRACE("file");
            ExpectWholeLines(text, fromFile, 200);
            ExpectBlocksNear(fromFile, std::size_t(readFirst), 20, 11);
        }
    }
}

// A LineBlock that held a larger block (a long line, or a block of a dump read
// with a larger size) takes blocks of the size asked for again afterwards:
// the program hands the same few round for a whole dump.
TEST_F(LineBlocksTest, AReusedLineBlockTakesBlocksOfTheSizeAskedFor) {
    const std::string shortLines = ShortLines(40);
    const std::string afterLongLine = std::string(300, 'L') + "\r\n" + shortLines;
    WriteBytes(Path("short.sdr"), shortLines);
    WriteBytes(Path("long.sdr"), afterLongLine);
    {
        SCOPED_TRACE("after a long line");
        LineBlock block;
        const std::vector<std::string> blocks =
            BlocksOfFile(Path("long.sdr"), afterLongLine, 20, block);
        ExpectWholeLines(afterLongLine, blocks, 20);
        ExpectBlocksNear(blocks, 1, 20, 11);
    }
    {
        SCOPED_TRACE("after a dump read in larger blocks");
        LineBlock block;
        BlocksOfFile(Path("short.sdr"), shortLines, 4096, block);
        const std::vector<std::string> blocks =
            BlocksOfFile(Path("short.sdr"), shortLines, 20, block);
        ExpectWholeLines(shortLines, blocks, 20);
        ExpectBlocksNear(blocks, 0, 20, 11);
    }
}

// Opening fails with the file's name: a missing file, and a folder.
TEST_F(LineBlocksTest, AFileThatCannotBeOpenedNamesIt) {
    for (const std::string& path : {Path("missing.sdr"), m_folder.string()}) {
        SCOPED_TRACE(path);
        try {
            LineBlocks::OfFile(path, 16);
            ADD_FAILURE() << "no error";
        } catch (const FileError& e) {
            const std::string start = "Cannot open file \"" + path + "\"";
            EXPECT_EQ(std::string(e.what()).substr(0, start.size()), start) << e.what();
        }
    }
}

#ifndef _WIN32
// A file that opens but cannot be read: the process's own memory, whose first
// page is never mapped.
TEST_F(LineBlocksTest, AFileThatCannotBeReadNamesIt) {
    const std::string path = "/proc/self/mem";
    if (::access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << path;
    LineBlocks blocks = LineBlocks::OfFile(path, 16);
    LineBlock block;
    try {
        blocks.Next(block);
        ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
        const std::string start = "Cannot read file \"" + path + "\"";
        EXPECT_EQ(std::string(e.what()).substr(0, start.size()), start) << e.what();
    }
}

// A pipe gives what the other side wrote so far, a CR at a piece's end with
// its LF still to come; the blocks are cut as from the whole text.
TEST_F(LineBlocksTest, APipeReadInShortPieces) {
    const std::vector<std::string> pieces = {
        "P1,1.0,2.0\r",          "\nP2,3.0\r", "\n",   "P3\r", "P4\n\r", "\r\n", "lo",
        "ng line without end\r", "\n\r",       "tail",
    };
    std::string text;
    for (const std::string& piece : pieces) text += piece;

    for (std::size_t blockSize : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5),
                                  std::size_t(8), std::size_t(13), std::size_t(64)}) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        const std::string fifo = Path("pipe-" + std::to_string(blockSize));
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::thread writer([&] {
            // A reader that failed and went away makes write fail, not the
            // whole test program end.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) return;
            for (const std::string& piece : pieces) {
                if (::write(fd, piece.data(), piece.size()) != ssize_t(piece.size())) break;
                // Lets the reader take this piece alone, most of the time.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ::close(fd);
        });
        std::vector<std::string> got;
        int unblock = -1;
        try {
            LineBlocks blocks = LineBlocks::OfFile(fifo, blockSize);
            EXPECT_TRUE(blocks.IsSingleBlock()) << "a pipe has no size";
            LineBlock block;
            while (blocks.Next(block)) {
                got.emplace_back(block.lines);
                if (TooMany(got, text)) break;
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
            // The writer may still wait for a reader to open the pipe.
            unblock = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        }
        writer.join();
        if (unblock >= 0) ::close(unblock);
        ExpectWholeLines(text, got, blockSize);
    }
}
#endif

}  // namespace
