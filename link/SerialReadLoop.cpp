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
    // The silence that ends the read is timed from the start until the first
    // byte, then from the last byte; 0 ms is no time-out.
    Clock::time_point since = Clock::now();
    while (r.count < size) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            r.end = SerialEnd::Cancelled;
            return r;
        }
        const auto silence = std::chrono::milliseconds(r.count > 0 ? timeouts.ReadIntervalTimeout
                                                                   : timeouts.ReadFirstByteTimeout);
        int waitMs = kCancelSliceMs;
        if (silence.count() != 0) {
            const auto left = silence - (Clock::now() - since);
            if (left <= Clock::duration::zero()) {
                r.end = SerialEnd::Silence;
                return r;
            }
            const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            waitMs = static_cast<int>(std::min<long long>(leftMs, kCancelSliceMs));
        }
        SerialStep got = step(buffer + r.count, size - r.count, waitMs);
        if (got.count > 0) {
            r.count += got.count;
            since = Clock::now();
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
