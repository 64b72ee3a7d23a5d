#pragma once
// The serial port as the link needs it: open by name for exclusive use, line
// settings, time-outs, read, write, close. SerialPosix.cpp implements it with
// termios, SerialWin32.cpp with the Win32 comm calls.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The line settings the link reads, changes and writes back. Fields the link
// does not change are written back as they were read.
struct SerialLineSettings {
    std::uint32_t BaudRate = 0;  // bits per second; one the port cannot do leaves its speed
    std::uint8_t ByteSize = 8;   // data bits, 5 to 8
    std::uint8_t StopBits = 0;   // 0 one stop bit, 2 two stop bits
    // Parity as the port has it. On a POSIX tty these are PARENB, PARODD and
    // CMSPAR; a pseudo-terminal keeps PARODD but never PARENB.
    bool ParityEnabled = false;
    bool ParityOdd = false;
    bool ParityMarkSpace = false;
    // Flow control as the port has it.
    bool RtsCtsFlow = false;  // CRTSCTS
    bool XonXoffOut = false;  // IXON: the device may hold our output
    bool XonXoffIn = false;   // IXOFF
};

// Time-outs in milliseconds; 0 means none.
struct SerialTimeouts {
    // After at least one byte, a read returns once no byte has come for this long.
    std::uint32_t ReadIntervalTimeout = 0;
    // A read that has had no byte for this long returns with none (Silence);
    // 0: the wait for the first byte has no bound but the cancel flag.
    std::uint32_t ReadFirstByteTimeout = 0;
    std::uint32_t ReadTotalTimeoutMultiplier = 0;
    std::uint32_t ReadTotalTimeoutConstant = 0;
    std::uint32_t WriteTotalTimeoutMultiplier = 0;
    // A write that the line has not taken within this long stops with Stalled.
    std::uint32_t WriteTotalTimeoutConstant = 0;
};

// How a read or write ended.
enum class SerialEnd {
    Done,       // read: the buffer is full; write: every byte was taken
    Silence,    // read: no byte came for the interval time-out after at least one
    EndOfFile,  // read, not a tty: the file has no more bytes
    Cancelled,  // the cancel flag was set; the bytes so far are kept
    Stalled,    // write: the line did not take a byte within the write time-out
    Gone,       // the device has gone (hang-up, EIO, end of file on a tty)
    Failed,     // any other failure of the system call
};

struct SerialTransfer {
    std::size_t count = 0;  // bytes placed in the buffer or taken by the line
    SerialEnd end = SerialEnd::Done;
    std::string reason;  // for Gone, Stalled and Failed: why, for the operator
};

// Line errors the port's driver counted: bytes that came with a framing or a
// parity error (kept as they came), overruns (bytes the port lost) and breaks.
struct SerialLineErrors {
    std::uint64_t Framing = 0;
    std::uint64_t Parity = 0;
    std::uint64_t Overrun = 0;
    std::uint64_t Breaks = 0;

    bool Any() const { return Framing != 0 || Parity != 0 || Overrun != 0 || Breaks != 0; }
};

// Called by a read, on the reading thread, with the number of bytes it has
// placed in the buffer so far, each time more have come.
using ReadArrivals = std::function<void(std::size_t countSoFar)>;

// One open port. Not thread-safe: one thread at a time uses it, except that the
// cancel flag given to Read and Write may be set from any thread.
class SerialPort {
  public:
    virtual ~SerialPort() = default;  // closes the port if still open

    // False for something that opened but is not a serial device (a file): its
    // line settings and time-outs are ignored and a read takes what it holds.
    virtual bool IsSerialDevice() const = 0;

    // Return false when the port does not take them (the link goes on anyway).
    // GetLineSettings reads what the port holds now: after SetLineSettings,
    // what it took, which may be less than was written and still succeed (a
    // pseudo-terminal drops parity and 7 data bits), or nothing of it (Windows
    // refuses a whole record for one field it cannot do).
    virtual bool GetLineSettings(SerialLineSettings& settings) = 0;
    // Every field is written as given: parity, stop bits and flow control too.
    // Also puts a POSIX tty in raw mode (no echo, no canonical input, no CR/NL
    // translation, no signal characters, 8-bit clean, parity not checked so
    // that a byte with an error comes as it came), receiver on, modem status
    // lines ignored, so that every byte passes unchanged both ways. On Windows
    // every other field of the port's record is set too: DTR and RTS on (RTS
    // as handshake under RTS/CTS flow), no DSR sensitivity, no DSR output
    // flow, no abort on error, no error or NUL replacement.
    virtual bool SetLineSettings(const SerialLineSettings& settings) = 0;
    virtual bool GetTimeouts(SerialTimeouts& timeouts) = 0;
    // Every field is written as given; on Windows the port's own total read
    // time-outs are 0 whatever is given, as the reads time the line themselves.
    virtual bool SetTimeouts(const SerialTimeouts& timeouts) = 0;

    // The line errors the driver has counted since the port was opened. False
    // when the port cannot tell (a pseudo-terminal, a file, a driver without
    // counters): nothing is known then, not "no errors".
    virtual bool GetLineErrors(SerialLineErrors& errors) {
        (void)errors;
        return false;
    }

    // Reads up to `size` bytes. Returns when the buffer is full, when after at
    // least one byte none has come for ReadIntervalTimeout, when no byte has
    // come for ReadFirstByteTimeout (if not 0), when the device has gone or a
    // call fails, or when *cancel becomes true (nullptr: never). Not a serial
    // device: reads until the buffer is full or the file ends.
    virtual SerialTransfer Read(char* buffer, std::size_t size,
                                const std::atomic<bool>* cancel) = 0;

    // Read, telling `arrived` of the bytes as they come, so that a slow line
    // shows progress before the read ends. How the read ends does not change.
    // An exception thrown by `arrived` ends the read and propagates. The
    // default tells nothing until the read has ended.
    virtual SerialTransfer ReadWithArrivals(char* buffer, std::size_t size,
                                            const std::atomic<bool>* cancel,
                                            const ReadArrivals& arrived) {
        (void)arrived;
        return Read(buffer, size, cancel);
    }

    // Writes the bytes. Stops with Stalled when the line takes no byte for
    // WriteTotalTimeoutConstant (if not 0), or at cancel, device gone, failure.
    virtual SerialTransfer Write(const char* bytes, std::size_t count,
                                 const std::atomic<bool>* cancel) = 0;

    // A write is done when the driver has the bytes, not when they have gone
    // down the line. Waits until every byte written has left the port. Stops
    // with Stalled when the bytes waiting have not grown fewer for
    // WriteTotalTimeoutConstant (if not 0), or at cancel, device gone,
    // failure. A port that cannot tell (a file) gives Done at once. `count`
    // stays 0.
    virtual SerialTransfer Drain(const std::atomic<bool>* cancel) {
        (void)cancel;
        return {};
    }
    // Throws away the bytes written that have not left the port, so that
    // nothing of a transmission that broke off goes out later. Gives how many
    // there were; 0 when the port cannot tell.
    virtual std::size_t DiscardOutput() { return 0; }

    // Releases the port so that it can be opened again; safe to call twice.
    virtual void Close() = 0;
};

// What OpenSerialPort gives when the port cannot be opened.
struct SerialOpenFailure {
    // Why, without the port's name: e.g. "held by another program",
    // "No such file or directory".
    std::string reason;
    // How the operator may get access, when the system knows (may be empty).
    std::string advice;
    // The program that holds the port, when known: "minicom (pid 4121)".
    std::string holder;
};

// Why `name` can name no port on any system: "no port name given", a name
// longer than 80 characters, a NUL character in it; "" for a name worth
// trying. OpenSerialPort of every system refuses such a name with this reason.
std::string PortNameProblem(const std::string& name);

// The reasons every system gives in the same words.
inline constexpr const char* kDeviceGone = "the device has gone";
inline constexpr const char* kHeldByAnotherProgram = "held by another program";

// n for a Windows port name "COMn" or "COMn:", any case, n from 1 with one
// to nine digits and no leading zero; nullopt for any other name. Every
// system reads these names alike.
std::optional<unsigned long> ComPortNumber(std::string_view name);

// Opens the port `name` for exclusive reading and writing: a second opener,
// root included, is refused while it is open. Returns nullptr when the port
// cannot be opened (no such port, held by another program, a bad or empty
// name, a name of more than 80 characters); `failure`, if given, then says why.
std::unique_ptr<SerialPort> OpenSerialPort(const std::string& name,
                                           SerialOpenFailure* failure = nullptr);

// The device path that `name` opens on this system. POSIX: a COM name (see
// ComPortNumber) gives /dev/ttyS(n-1); a name without "/" that names an entry of
// /dev gives that entry; anything else is the path as typed. Windows: a COM name gives
// \\.\COMn; anything else, \\.\ names too, as typed.
std::string SerialDevicePath(const std::string& name);
