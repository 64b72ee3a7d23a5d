#include "SerialReadLoop.h"

#include <algorithm>
#include <chrono>

namespace {

// Waits are cut into slices this long so that a cancel flag is seen soon.
constexpr int kCancelSliceMs = 50;

using Clock = std::chrono::steady_clock;

}  // namespace

SerialTransfer ReadSerialTimed(char* buffer, std::size_t size, const SerialTimeouts& timeouts,
                               const std::atomic<bool>* cancel, const ReadArrivals& arrived,
                               const SerialReadStep& step) {
    SerialTransfer r;
    const auto interval = std::chrono::milliseconds(timeouts.ReadIntervalTimeout);
    const auto firstByte = std::chrono::milliseconds(timeouts.ReadFirstByteTimeout);
    const Clock::time_point start = Clock::now();
    Clock::time_point lastByte{};
    // The time left before the silence ends the read, as a step's wait.
    auto waitFor = [](Clock::duration left) {
        const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        return static_cast<int>(std::min<long long>(leftMs, kCancelSliceMs));
    };
    while (r.count < size) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            r.end = SerialEnd::Cancelled;
            return r;
        }
        int waitMs = kCancelSliceMs;
        if (r.count > 0 && timeouts.ReadIntervalTimeout != 0) {
            const auto left = interval - (Clock::now() - lastByte);
            if (left <= Clock::duration::zero()) {
                r.end = SerialEnd::Silence;
                return r;
            }
            waitMs = waitFor(left);
        } else if (r.count == 0 && timeouts.ReadFirstByteTimeout != 0) {
            const auto left = firstByte - (Clock::now() - start);
            if (left <= Clock::duration::zero()) {
                r.end = SerialEnd::Silence;
                return r;
            }
            waitMs = waitFor(left);
        }
        SerialStep got = step(buffer + r.count, size - r.count, waitMs);
        if (got.count > 0) {
            r.count += got.count;
            lastByte = Clock::now();
            if (arrived) arrived(r.count);
        }
        if (got.end != SerialEnd::Done) {
            r.end = got.end;
            r.reason = std::move(got.reason);
            return r;
        }
    }
    r.end = SerialEnd::Done;
    return r;
}
