#pragma once
// What the stress and fault tests share: the size of the big dump, the dump
// itself, what the receive and the text area make of it, and checks on a port
// after a command has ended.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "SerialPort.h"
#include "TestFiles.h"

namespace stress {

// Megabytes of the big dump: QUORVANE_STRESS_MB, 50 unless set (a sanitizer
// run, several times slower, sets a smaller size).
inline std::size_t StressMegabytes() {
    const char* text = std::getenv("QUORVANE_STRESS_MB");
    if (text == nullptr || *text == '\0') return 50;
    const long value = std::strtol(text, nullptr, 10);
    return value > 0 ? static_cast<std::size_t>(value) : 50;
}

// Not a multiple of 1000: the receive then ends on a short read.
inline std::size_t StressBytes() { return StressMegabytes() * 1000000 + 321; }

// A dump of `size` bytes in which every byte value, NUL included, comes at
// every offset of a 1000-byte read (the value moves on by one per read), with
// one line without CR or LF of a fifth of the dump in the middle.
inline std::string StressDump(std::size_t size) {
    std::string dump(size, '\0');
    const std::size_t lineStart = size / 5;
    const std::size_t lineEnd = lineStart + size / 5;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char c = static_cast<unsigned char>((i % 1000 + i / 1000) % 256);
        if (i >= lineStart && i < lineEnd && (c == '\r' || c == '\n')) c = 'x';
        dump[i] = static_cast<char>(c);
    }
    return dump;
}

// The bytes the receive hands on: every byte but NUL.
inline std::string WithoutNul(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes)
        if (c != '\0') out.push_back(c);
    return out;
}

// Where two byte strings first differ, for a failure message that does not
// print megabytes: "same" when they are equal.
inline std::string FirstDifference(std::string_view got, std::string_view expected) {
    if (got == expected) return "same";
    std::size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i]) ++i;
    return "first difference at byte " + std::to_string(i) + " of " + std::to_string(got.size()) +
           " (expected " + std::to_string(expected.size()) + " bytes)";
}

// Nobody holds the port's lock any more. Works on a line whose far side has
// gone, where a fresh open is refused: the lock is taken on `fd`, another
// descriptor of the same device.
inline bool LockIsFree(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return false;
    ::flock(fd, LOCK_UN);
    return true;
}

// The port opens again, and no one has left the tty's exclusive flag set.
inline bool PortOpensAgain(const std::string& path) {
    SerialOpenFailure why;
    auto port = OpenSerialPort(path, &why);
    if (!port) {
        ADD_FAILURE() << path << ": " << why.reason;
        return false;
    }
    port->Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int exclusive = 0;
    const bool known = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return !known || exclusive == 0;
}

}  // namespace stress
