#pragma once
// Blocks converted on several threads at once and taken back in their own
// order: how a large dump is converted on every core while the calling thread
// reads the blocks and writes what they became.

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Threads worth converting on besides the caller's: one per further core,
// at most 3.
inline unsigned ConversionThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores < 2 ? 0 : cores > 4 ? 3 : cores - 1;
}

// Calls read(Block&) until it returns false, convert(const Block&, Result&)
// on each block read, and write(const Result&) on the results in the order
// the blocks were read. read and write run on the calling thread; convert
// there too and on `threads` threads of its own, several at once, so it must
// change nothing that other blocks' conversions see. Blocks and results are
// reused: a few of each are made, by their default constructors, and handed
// round. The first exception that read, convert or write throws ends the
// work; it is thrown on here once every thread has stopped.
template <class Block, class Result, class Read, class Convert, class Write>
void ConvertInOrder(unsigned threads, Read&& read, Convert&& convert, Write&& write) {
    if (threads == 0) {
        Block block;
        Result result;
        while (read(block)) {
            convert(std::as_const(block), result);
            write(std::as_const(result));
        }
        return;
    }

    struct Slot {
        Block block;
        Result result;
        bool converted = false;
    };
    // Blocks n, n + depth, ... share slot n % depth. Blocks read ahead keep
    // every thread busy while one that holds the oldest block waits for a core;
    // two a thread are enough, and each more slot is memory touched anew
    // (8 slots of a MiB cost a tenth of a dump's conversion).
    const std::size_t depth = 2 * (static_cast<std::size_t>(threads) + 1);
    std::vector<Slot> slots(depth);
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t readCount = 0, takenCount = 0, writtenCount = 0;
    bool readEnded = false, stopped = false;
    std::exception_ptr failure;
    auto stop = [&](std::exception_ptr error) {  // with the mutex held
        if (!failure) failure = error;
        stopped = true;
        changed.notify_all();
    };
    // Converts the next block read, with the mutex held on entry and on return.
    auto convertNext = [&](std::unique_lock<std::mutex>& lock) {
        Slot& slot = slots[takenCount++ % depth];
        lock.unlock();
        convert(std::as_const(slot.block), slot.result);
        lock.lock();
        slot.converted = true;
        changed.notify_all();
    };

    auto work = [&] {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stopped || takenCount < readCount || readEnded; });
            if (stopped || takenCount == readCount) return;
            try {
                convertNext(lock);
            } catch (...) {
                if (!lock.owns_lock()) lock.lock();
                stop(std::current_exception());
                return;
            }
        }
    };

    std::vector<std::thread> workers;
    std::unique_lock lock(mutex);
    try {
        for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
        // The oldest result is written first, then blocks are read while there
        // is room, and only then does this thread convert one itself.
        while (!stopped) {
            Slot& oldest = slots[writtenCount % depth];
            if (writtenCount < readCount && oldest.converted) {
                lock.unlock();
                write(std::as_const(oldest.result));
                lock.lock();
                oldest.converted = false;
                ++writtenCount;
            } else if (!readEnded && readCount - writtenCount < depth) {
                Slot& next = slots[readCount % depth];
                lock.unlock();
                const bool more = read(next.block);
                lock.lock();
                if (more)
                    ++readCount;
                else
                    readEnded = true;
                changed.notify_all();
            } else if (takenCount < readCount) {
                convertNext(lock);
            } else if (readEnded && writtenCount == readCount) {
                break;
            } else {
                changed.wait(lock);
            }
        }
    } catch (...) {
        if (!lock.owns_lock()) lock.lock();
        stop(std::current_exception());
    }
    stopped = true;
    changed.notify_all();
    lock.unlock();
    for (std::thread& worker : workers) worker.join();
    if (failure) std::rethrow_exception(failure);
}
