#pragma once
// The read of a serial port, the same on every system: the time-outs of the
// first byte and of the silence after the last, the cancel flag, and the
// arrivals. The per-system port supplies one step: wait a little for bytes
// and take what has come.

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

#include "SerialPort.h"

// What one step gave: the bytes it put in the buffer, and Done to go on, or
// why the read ends (Gone, Failed, Cancelled) with the operator's words.
struct SerialStep {
    std::size_t count = 0;
    SerialEnd end = SerialEnd::Done;
    std::string reason;
};

// Waits at most `waitMs` milliseconds for bytes, then reads what has come
// into `buffer` (room for `room` bytes); count 0 when none came.
using SerialReadStep = std::function<SerialStep(char* buffer, std::size_t room, int waitMs)>;

// Reads up to `size` bytes as SerialPort::ReadWithArrivals promises, step by
// step: no step waits longer than the time left nor long enough to miss a
// cancel for long.
SerialTransfer ReadSerialTimed(char* buffer, std::size_t size, const SerialTimeouts& timeouts,
                               const std::atomic<bool>* cancel, const ReadArrivals& arrived,
                               const SerialReadStep& step);
