#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ConvertInOrder.h"

namespace {

// A block and what it becomes, each counting how many of its kind exist, so
// that a test sees whether they are reused rather than made per block.
struct Block {
    static std::atomic<int> made;
    Block() { ++made; }
    Block(const Block& other) : index(other.index) { ++made; }
    Block& operator=(const Block&) = default;
    int index = -1;
};
std::atomic<int> Block::made{0};

struct Result {
    static std::atomic<int> made;
    Result() { ++made; }
    Result(const Result& other) : index(other.index), text(other.text), work(other.work) { ++made; }
    Result& operator=(const Result&) = default;
    int index = -1;
    std::string text;
    unsigned work = 0;
};
std::atomic<int> Result::made{0};

// What block `index` becomes.
std::string Converted(int index) { return "P" + std::to_string(index) + ",1.000,2.000"; }

// Converts with more work for some blocks than for others, so that blocks
// converted at once finish in another order than they were read.
void SlowlyConvert(const Block& block, Result& result) {
    if (block.index % 7 == 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
    unsigned spin = 0;
    for (int i = 0; i < (block.index * 37 % 11) * 300; ++i) spin = spin * 31 + unsigned(i);
    result.work = spin;  // keeps the work from being optimised away
    result.index = block.index;
    result.text = Converted(block.index);
}

struct ThreadCase {
    const char* name;
    unsigned threads;
};

void PrintTo(const ThreadCase& c, std::ostream* os) { *os << c.name; }

// The most blocks, and results, that may be made, however many blocks there
// are: a few for each thread that converts, the caller's among them, and one
// of each where the caller converts alone.
int MostMade(unsigned threads) { return threads == 0 ? 1 : 4 * (int(threads) + 1); }

class ConvertInOrderTest : public ::testing::TestWithParam<ThreadCase> {
  protected:
    void SetUp() override { ResetCounts(); }
    static void ResetCounts() {
        Block::made = 0;
        Result::made = 0;
    }
    unsigned threads() const { return GetParam().threads; }
};

// Every block read is converted once and written in the order read; read and
// write run on the caller's thread, convert there and on at most `threads`
// others.
TEST_P(ConvertInOrderTest, WritesEveryBlockOnceInTheOrderRead) {
    for (int count : {0, 1, 2, 500}) {
        SCOPED_TRACE(std::to_string(count) + " blocks");
        ResetCounts();
        const std::thread::id caller = std::this_thread::get_id();
        int reads = 0;
        bool readEnded = false;
        int readsAfterEnd = 0;
        std::vector<std::atomic<int>> conversions(static_cast<std::size_t>(count));
        std::mutex convertersMutex;
        std::set<std::thread::id> converters;
        std::vector<int> written;
        bool readOnCaller = true, writeOnCaller = true;

        ConvertInOrder<Block, Result>(
            threads(),
            [&](Block& block) {
                readOnCaller = readOnCaller && std::this_thread::get_id() == caller;
                if (readEnded) ++readsAfterEnd;
                if (reads == count) {
                    readEnded = true;
                    return false;
                }
                block.index = reads++;
                return true;
            },
            [&](const Block& block, Result& result) {
                {
                    std::lock_guard lock(convertersMutex);
                    converters.insert(std::this_thread::get_id());
                }
                if (block.index >= 0 && block.index < count)
                    ++conversions[static_cast<std::size_t>(block.index)];
                SlowlyConvert(block, result);
            },
            [&](const Result& result) {
                writeOnCaller = writeOnCaller && std::this_thread::get_id() == caller;
                EXPECT_EQ(result.text, Converted(result.index));
                written.push_back(result.index);
            });

        std::vector<int> inOrder;
        for (int i = 0; i < count; ++i) inOrder.push_back(i);
        EXPECT_EQ(written, inOrder);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(conversions[static_cast<std::size_t>(i)].load(), 1) << "block " << i;
        EXPECT_EQ(readsAfterEnd, 0) << "read again after it said the blocks were done";
        EXPECT_TRUE(readOnCaller);
        EXPECT_TRUE(writeOnCaller);
        // The caller converts too, and `threads` threads of its own.
        converters.erase(caller);
        EXPECT_LE(converters.size(), threads());
        EXPECT_LE(Block::made.load(), MostMade(threads()));
        EXPECT_LE(Result::made.load(), MostMade(threads()));
    }
}

enum class Step { Read, Convert, Write };

struct StepFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string FailureText(Step step, int index) {
    const char* const names[] = {"read", "convert", "write"};
    return std::string(names[int(step)]) + " failed at block " + std::to_string(index);
}

// The first failure of read, convert or write ends the work: it comes out of
// ConvertInOrder as thrown, once no conversion is running any more, and no
// block at or after it is written.
TEST_P(ConvertInOrderTest, AFailureEndsTheWorkAndComesOut) {
    constexpr int kBlocks = 500;
    const struct {
        Step step;
        int at;
    } cases[] = {
        {Step::Read, 0},       {Step::Read, 1},    {Step::Read, 137},
        {Step::Read, kBlocks},  // where it would have said it is done
        {Step::Convert, 0},    {Step::Convert, 1}, {Step::Convert, 137},
        {Step::Convert, 499},  {Step::Write, 0},   {Step::Write, 1},
        {Step::Write, 137},    {Step::Write, 499},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(FailureText(c.step, c.at));
        ResetCounts();
        int reads = 0;
        bool readFailed = false;
        int readsAfterFailure = 0;
        std::atomic<int> converting{0};
        std::atomic<int> convertedAtOrAfterFailedRead{0};
        std::vector<int> written;
        int writes = 0;

        try {
            ConvertInOrder<Block, Result>(
                threads(),
                [&](Block& block) {
                    if (readFailed) ++readsAfterFailure;
                    if (c.step == Step::Read && reads == c.at) {
                        readFailed = true;
                        throw StepFailure(FailureText(Step::Read, reads));
                    }
                    if (reads == kBlocks) return false;
                    block.index = reads++;
                    return true;
                },
                [&](const Block& block, Result& result) {
                    ++converting;
                    if (c.step == Step::Read && block.index >= c.at) ++convertedAtOrAfterFailedRead;
                    if (c.step == Step::Convert && block.index == c.at) {
                        --converting;
                        throw StepFailure(FailureText(Step::Convert, block.index));
                    }
                    SlowlyConvert(block, result);
                    --converting;
                },
                [&](const Result& result) {
                    ++writes;
                    if (c.step == Step::Write && result.index == c.at)
                        throw StepFailure(FailureText(Step::Write, result.index));
                    written.push_back(result.index);
                });
            ADD_FAILURE() << "no exception";
        } catch (const StepFailure& e) {
            EXPECT_EQ(std::string(e.what()), FailureText(c.step, c.at));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "another exception: " << e.what();
        }

        EXPECT_EQ(converting.load(), 0) << "a conversion still running";
        // What was written came in order, and stopped before the failing block.
        ASSERT_LE(written.size(), std::size_t(c.at));
        for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], int(i));
        // The caller's own steps stop at once: write at the failing block, read
        // at the one it failed to read.
        if (c.step == Step::Write) {
            EXPECT_EQ(int(written.size()), c.at);
            EXPECT_EQ(writes, c.at + 1);
        }
        if (c.step == Step::Read) {
            EXPECT_EQ(reads, c.at);
            EXPECT_EQ(readsAfterFailure, 0);
            EXPECT_EQ(convertedAtOrAfterFailedRead.load(), 0);
        }
        // Without threads of its own nothing runs ahead: every block before
        // the failing one is written.
        if (threads() == 0) {
            EXPECT_EQ(int(written.size()), c.at);
        }
        // Reading ends soon after a failure, not at the end of the blocks.
        EXPECT_LE(reads, c.at + 1 + 2 * MostMade(threads()));
        EXPECT_LE(Block::made.load(), MostMade(threads()));
        EXPECT_LE(Result::made.load(), MostMade(threads()));
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ConvertInOrderTest,
                         ::testing::Values(ThreadCase{"NoThreads", 0}, ThreadCase{"OneThread", 1},
                                           ThreadCase{"TwoThreads", 2},
                                           ThreadCase{"FourThreads", 4}),
                         [](const auto& info) { return std::string(info.param.name); });

// With threads of its own, blocks are converted at once: block 0's conversion
// goes on only once block 1's is done. Were they converted one after another,
// this would never return (and the test would end at its time limit).
TEST(ConvertInOrder, ConvertsSeveralBlocksAtOnce) {
    for (unsigned threads : {1u, 2u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        std::mutex mutex;
        std::condition_variable changed;
        bool secondDone = false;
        int reads = 0;
        std::vector<int> written;
        ConvertInOrder<Block, Result>(
            threads,
            [&](Block& block) {
                if (reads == 20) return false;
                block.index = reads++;
                return true;
            },
            [&](const Block& block, Result& result) {
                if (block.index == 0) {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return secondDone; });
                }
                result.index = block.index;
                if (block.index == 1) {
                    std::lock_guard lock(mutex);
                    secondDone = true;
                    changed.notify_all();
                }
            },
            [&](const Result& result) { written.push_back(result.index); });
        ASSERT_EQ(written.size(), 20u);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(written[std::size_t(i)], i);
    }
}

}  // namespace
