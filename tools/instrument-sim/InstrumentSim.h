#pragma once
// A simulated total station on the far side of a pseudo-terminal pair: the
// program under test opens PortPath() as its serial port; the simulator plays
// a dump into the line and records what the program sends.

#include <termios.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A line's character format: data bits (7 or 8), parity ('N', 'E', 'O') and
// stop bits (1 or 2).
struct SimLine {
    int DataBits = 8;
    char Parity = 'N';
    int StopBits = 1;

    bool operator==(const SimLine&) const = default;
};

// Reads "8N1", "7E2" and the like; throws std::invalid_argument otherwise.
SimLine ParseSimLine(const std::string& text);

// The bytes a receiver set to `receiver` takes from frames sent as `sender`:
// each frame starts on its start bit, the receiver's data bits are sampled
// where it expects them, past the sender's frame the idle line reads as 1.
// Equal formats give the bytes unchanged (7 data bits: their low 7 bits).
std::string ReceivedAs(std::string_view bytes, const SimLine& sender, const SimLine& receiver);

class InstrumentSim {
  public:
    // Creates the pair. Throws std::runtime_error when the system has no
    // pseudo-terminals to give.
    InstrumentSim();
    ~InstrumentSim();
    InstrumentSim(const InstrumentSim&) = delete;
    InstrumentSim& operator=(const InstrumentSim&) = delete;

    // The port the program opens, e.g. "/dev/pts/3".
    const std::string& PortPath() const { return m_portPath; }
    // The simulator's own descriptor of the port. It keeps the port in being
    // between the program's opens, and shows the line settings the program set.
    int PortFd() const { return m_portFd; }
    // The instrument's end of the line; -1 once CloseLine() ran.
    int LineFd() const { return m_lineFd; }

    // The port's line settings now.
    termios PortSettings() const;
    void SetPortSettings(const termios& settings);
    // Gives the port back the settings it had when the pair was made (cooked,
    // with echo), so that WaitForSetUp sees the next program's set-up.
    void ResetPortSettings();
    // Software flow control off on the port: XON and XOFF in a dump are data.
    void NoSoftwareFlow();

    // Waits until a program has set the port up for a raw link (canonical
    // input and echo both off) or until *stop becomes true; false then.
    bool WaitForSetUp(const std::atomic<bool>* stop = nullptr) const;

    // The instrument's character format, and the one the program's port is
    // set to. A pseudo-terminal carries neither (it passes bytes), so the
    // simulator is told both; when they differ it plays each byte as the
    // program's UART would take it and counts a framing error for it.
    void SetLine(const SimLine& instrument, const SimLine& receiver) {
        m_line = instrument;
        m_receiverLine = receiver;
    }
    // The framing errors a real port would have counted in the plays so far.
    std::uint64_t FramingErrors() const { return m_framingErrors.load(); }

    struct Pause {
        std::size_t atOffset;  // before the byte at this offset
        std::uint32_t milliseconds;
    };
    // Writes `bytes` into the line, at `bytesPerSecond` (0: as fast as the line
    // takes them), pausing as listed. Returns the bytes written; stops early at
    // *stop or when the line fails.
    std::size_t Play(std::string_view bytes, std::uint32_t bytesPerSecond = 0,
                     const std::vector<Pause>& pauses = {},
                     const std::atomic<bool>* stop = nullptr);

    // The device goes away: closes the instrument's end. The port hangs up.
    void CloseLine();
    // Hangs the port up as the system does when a device is unplugged
    // (TIOCVHANGUP). False when not permitted (it needs CAP_SYS_ADMIN).
    bool HangUpPort();

  private:
    int m_lineFd = -1;
    int m_portFd = -1;
    std::string m_portPath;
    termios m_initialSettings{};
    SimLine m_line;
    SimLine m_receiverLine;
    std::atomic<std::uint64_t> m_framingErrors{0};
};

// Records every byte that arrives on the instrument's end of the line, on a
// thread of its own, from construction until Stop().
class LineRecorder {
  public:
    // `sink`, if given, is also called with each piece, on the recorder's thread.
    explicit LineRecorder(int lineFd, std::function<void(std::string_view)> sink = {});
    ~LineRecorder();
    LineRecorder(const LineRecorder&) = delete;
    LineRecorder& operator=(const LineRecorder&) = delete;

    // Waits until at least `count` bytes have come, or the line has closed, or
    // `maxSeconds` have passed (a safety net, not a measure). Returns the bytes.
    std::string WaitForBytes(std::size_t count, int maxSeconds = 20);
    // Stops recording; returns every byte recorded.
    std::string Stop();
    std::string Bytes() const;

  private:
    void Run();

    int m_lineFd;
    std::function<void(std::string_view)> m_sink;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_bytes;
    bool m_ended = false;
    std::thread m_thread;
};
