/*
 * Drives a pseudo-terminal pair from the instrument's end: the constructor opens both ends, Play
 * writes a dump into the line and a LineRecorder thread collects what comes back. The pair carries
 * bytes, not frames, so Play first passes the dump through ReceivedAs when the two line formats
 * differ. WaitForSetUp detects a program by its change to the port's settings, so
 * ResetPortSettings has to run before the next program can be detected. Waits and plays poll an
 * optional stop flag, while the recorder has its own flag and a mutex around its bytes.
 */
#include "InstrumentSim.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// A null pointer means the caller offers no way to stop, so the wait or play runs to its own end.
bool Stopped(const std::atomic<bool>* stop) { return stop != nullptr && stop->load(); }

}  // namespace

SimLine ParseSimLine(const std::string& text) {
    // The length is tested first, so the three index reads stay in range for short or empty text.
    const bool good = text.size() == 3 && (text[0] == '7' || text[0] == '8') &&
                      (text[1] == 'N' || text[1] == 'E' || text[1] == 'O') &&
                      (text[2] == '1' || text[2] == '2');
    if (!good)
        throw std::invalid_argument(
            "a line is written like 8N1 or 7E2 (data bits 7 or 8, parity "
            "N, E or O, stop bits 1 or 2), not '" +
            text + "'");
    return {text[0] - '0', text[1], text[2] - '0'};
}

std::string ReceivedAs(std::string_view bytes, const SimLine& sender, const SimLine& receiver) {
    std::string out;
    out.reserve(bytes.size());
    // 7 data bits give 0x7F and 8 give 0xFF.
    const unsigned senderMask = (1u << sender.DataBits) - 1;
    const unsigned receiverMask = (1u << receiver.DataBits) - 1;
    for (const char c : bytes) {
        // The sender's frame after its start bit, lowest bit first: data bits,
        // the parity bit, then stop bits and idle line, all 1.
        const unsigned data = static_cast<unsigned char>(c) & senderMask;
        unsigned frame = data;
        int length = sender.DataBits;
        if (sender.Parity != 'N') {
            const unsigned ones = static_cast<unsigned>(__builtin_popcount(data));
            // Even parity makes the count of ones even, and odd parity flips that bit. 'C' (0x43)
            // has three ones, so 7E1 sets bit 7 and an 8N1 receiver takes 0xC3; 7O1 leaves it
            // clear and gives 0x43.
            frame |= ((ones & 1u) ^ (sender.Parity == 'O' ? 1u : 0u)) << length;
            ++length;
        }
        // Everything above the frame reads as 1: 'A' (0x41) sent as 7N1 reaches an 8-bit receiver
        // as 0xC1.
        frame |= ~0u << length;
        out.push_back(static_cast<char>(frame & receiverMask));
    }
    return out;
}

InstrumentSim::InstrumentSim() {
    m_lineFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_lineFd < 0) Fail("Cannot create a pseudo-terminal");
    // The port's end cannot be opened until it has been granted and unlocked. A throwing
    // constructor runs no destructor, so each failure from here on closes the descriptor by hand.
    if (grantpt(m_lineFd) != 0 || unlockpt(m_lineFd) != 0) {
        ::close(m_lineFd);
        Fail("Cannot unlock the pseudo-terminal");
    }
    char name[128];
    if (ptsname_r(m_lineFd, name, sizeof name) != 0) {
        ::close(m_lineFd);
        Fail("Cannot name the pseudo-terminal");
    }
    m_portPath = name;
    m_portFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_portFd < 0) {
        ::close(m_lineFd);
        Fail("Cannot open " + m_portPath);
    }
    // Taken before any program can touch the port; ResetPortSettings returns to this copy.
    tcgetattr(m_portFd, &m_initialSettings);
}

InstrumentSim::~InstrumentSim() {
    if (m_portFd >= 0) ::close(m_portFd);
    if (m_lineFd >= 0) ::close(m_lineFd);
}

termios InstrumentSim::PortSettings() const {
    termios t{};
    tcgetattr(m_portFd, &t);
    return t;
}

void InstrumentSim::SetPortSettings(const termios& settings) {
    if (tcsetattr(m_portFd, TCSANOW, &settings) != 0) Fail("Cannot set " + m_portPath);
}

void InstrumentSim::ResetPortSettings() { SetPortSettings(m_initialSettings); }

// Changes two flags in the current settings and keeps the rest, so a later ResetPortSettings or a
// program's own set-up can undo it.
void InstrumentSim::NoSoftwareFlow() {
    termios t = PortSettings();
    t.c_iflag &= ~(IXON | IXOFF);
    SetPortSettings(t);
}

bool InstrumentSim::WaitForSetUp(const std::atomic<bool>* stop) const {
    for (;;) {
        const termios t = PortSettings();
        // Tested before the stop flag, so a port that is already raw gives true even when a stop
        // was asked for.
        if ((t.c_lflag & (ICANON | ECHO)) == 0) return true;
        if (Stopped(stop)) return false;
        // The settings change without an event to wait on: look again shortly.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::size_t InstrumentSim::Play(std::string_view played, std::uint32_t bytesPerSecond,
                                const std::vector<Pause>& pauses, const std::atomic<bool>* stop) {
    using Clock = std::chrono::steady_clock;
    // Stop bits count too: 8N1 against 8N2 leaves the bytes as they are, yet each one is counted
    // as a framing error.
    const bool mismatch = !(m_line == m_receiverLine);
    // A dump of 8-bit bytes on a matching line goes out unchanged, uncopied.
    std::string taken;
    // The conversion gives one byte for each byte, so pause offsets into the dump still hold.
    if (mismatch || m_line.DataBits != 8) taken = ReceivedAs(played, m_line, m_receiverLine);
    const std::string_view bytes =
        mismatch || m_line.DataBits != 8 ? std::string_view(taken) : played;
    // Bytes go out in slices of about 10 ms of line time.
    const std::size_t slice =
        bytesPerSecond == 0 ? bytes.size() : std::max<std::size_t>(1, bytesPerSecond / 100);
    const auto start = Clock::now();
    auto pausedFor = Clock::duration::zero();
    std::size_t sent = 0;
    std::size_t nextPause = 0;
    while (sent < bytes.size()) {
        if (Stopped(stop)) break;
        std::size_t end = std::min(bytes.size(), sent + slice);
        // Pauses are taken in list order, so they should be listed by rising offset. Several at
        // one offset add up, and one at or past the dump's end is not reached.
        while (nextPause < pauses.size() && pauses[nextPause].atOffset <= sent) {
            const auto pause = std::chrono::milliseconds(pauses[nextPause].milliseconds);
            std::this_thread::sleep_for(pause);
            pausedFor += pause;
            ++nextPause;
        }
        // Cuts the slice so that it ends where the next pause begins: with 9 bytes sent, a slice
        // up to 18 and a pause at 12, only 3 bytes go out first.
        if (nextPause < pauses.size() && pauses[nextPause].atOffset < end)
            end = pauses[nextPause].atOffset;
        while (sent < end) {
            // A write may take only part of the slice, so the loop goes on from what was accepted.
            const ssize_t put = ::write(m_lineFd, bytes.data() + sent, end - sent);
            if (put < 0) {
                if (errno == EINTR) continue;
                return sent;
            }
            sent += static_cast<std::size_t>(put);
            if (mismatch) m_framingErrors += static_cast<std::uint64_t>(put);
        }
        if (bytesPerSecond != 0) {
            // Keep to the rate over the whole dump, not per slice.
            const auto due =
                start + pausedFor + std::chrono::microseconds(sent * 1000000ULL / bytesPerSecond);
            // 480 bytes at 960 per second are due 500 ms after the start, plus the pauses. A due
            // time already past returns at once, so a late slice is caught up.
            std::this_thread::sleep_until(due);
        }
    }
    return sent;
}

void InstrumentSim::CloseLine() {
    if (m_lineFd >= 0) ::close(m_lineFd);
    // Keeps the destructor from closing the same number a second time.
    m_lineFd = -1;
}

bool InstrumentSim::HangUpPort() { return ioctl(m_portFd, TIOCVHANGUP) == 0; }

// The thread is the last member declared, so all that Run uses is built before it starts.
LineRecorder::LineRecorder(int lineFd, std::function<void(std::string_view)> sink)
    : m_lineFd(lineFd), m_sink(std::move(sink)), m_thread([this] { Run(); }) {}

LineRecorder::~LineRecorder() { Stop(); }

void LineRecorder::Run() {
    char buffer[4096];
    while (!m_stop.load()) {
        pollfd p{m_lineFd, POLLIN, 0};
        // The 20 ms limit lets the loop see the stop flag while the line is silent.
        const int n = poll(&p, 1, 20);
        if (n <= 0) continue;
        if (!(p.revents & POLLIN)) break;  // hang-up or error: the line is gone
        const ssize_t got = ::read(m_lineFd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) break;
        const std::string_view piece(buffer, static_cast<std::size_t>(got));
        // Called without the lock and before the piece is stored, so the sink may call Bytes(),
        // and whoever sees bytes there knows the sink has finished with them.
        if (m_sink) m_sink(piece);
        std::lock_guard lock(m_mutex);
        m_bytes.append(piece);
        m_changed.notify_all();
    }
    std::lock_guard lock(m_mutex);
    // Set on every way out of the loop, so that a waiter does not sit out its full time on a line
    // that has ended.
    m_ended = true;
    m_changed.notify_all();
}

// The result may be shorter than `count` after a time-out or an ended line, and longer when more
// has come.
std::string LineRecorder::WaitForBytes(std::size_t count, int maxSeconds) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::seconds(maxSeconds),
                       [&] { return m_ended || m_bytes.size() >= count; });
    return m_bytes;
}

// Can be called again, as the destructor does. Bytes still unread in the line when the thread sees
// the flag are not recorded.
std::string LineRecorder::Stop() {
    m_stop.store(true);
    if (m_thread.joinable()) m_thread.join();
    return Bytes();
}

std::string LineRecorder::Bytes() const {
    std::lock_guard lock(m_mutex);
    return m_bytes;
}
