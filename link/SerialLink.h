#pragma once
// The serial link of the link panel: the settings taken from the port box and
// the baud rate group, the port set-up, the receive of an instrument's dump and
// the transmission of an upload frame.
//
// Threading: ReceiveFromPort and SendToPort block until the port is closed. A
// caller that keeps a window alive runs them on a worker thread; the callbacks
// are then called on that worker thread, synchronously, between two port
// operations, and must hand their data to the window thread themselves (queue
// it, or copy it under a lock) rather than touch widgets. While a callback
// runs, the line's bytes wait in the system's buffer, so callbacks should be
// quick. An exception thrown by a callback closes the port and propagates to
// the caller. The cancel flag may be set from any thread at any time.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "SerialPort.h"

// The operator's texts after a receive (and after a send whose port does not open).
inline constexpr const char* kPortAvailable = "Port Available";
inline constexpr const char* kPortNotAvailable = "Port not Available";

struct LinkSettings {
    std::string PortName = "COM1:";
    std::uint16_t BaudRate = 0;  // bits per second; 0 until settings are taken
};

// The program-wide settings, replaced by TakeLinkSettings. Use from one thread.
LinkSettings& CurrentLinkSettings();

// The items of the baud rate group, by index.
inline constexpr std::array<std::uint16_t, 6> kBaudRates = {1200, 2400, 4800, 9600, 19200, 38400};
inline constexpr int kDefaultBaudIndex = 3;  // "9600"

// PortName := `portBoxText` unchanged; BaudRate := kBaudRates[baudIndex], or
// unchanged when the index is outside the table (-1: nothing selected).
void TakeLinkSettings(LinkSettings& settings, const std::string& portBoxText, int baudIndex);
// The same on CurrentLinkSettings().
void TakeLinkSettings(const std::string& portBoxText, int baudIndex);

// A time-out text that cannot be used. what() is the operator's message.
class InvalidTimeOut : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The time-out box's text as a signed 32-bit whole number: optional leading
// blanks, an optional sign, decimal digits, nothing after them. Throws
// InvalidTimeOut("'<text>' is not a valid integer value") otherwise, and for
// values outside the 32-bit range.
std::int32_t ReadTimeOutSeconds(const std::string& timeOutText);

inline constexpr std::int32_t kMinTimeOutSeconds = 1;
inline constexpr std::int32_t kMaxTimeOutSeconds = 4294967;  // its milliseconds fit 32 bits

// ReadTimeOutSeconds, then the range check: throws InvalidTimeOut("Time-out of
// <n> seconds is out of range: give whole seconds from 1 to 4294967") outside it.
std::uint32_t LinkTimeOutSeconds(const std::string& timeOutText);

// The port set-up: checks the time-out text first (throws InvalidTimeOut, the
// port then is never opened), opens `portName` for exclusive use, writes its
// line settings (`baudRate`, 8 data bits, one stop bit, parity and flow control
// as the port had them; raw mode) and time-outs (read interval and write
// time-out of the time-out's seconds). Returns nullptr when the port is not
// available; `failure`, if given, then says why. The caller owns and closes it.
std::unique_ptr<SerialPort> OpenLinkPort(const std::string& portName, std::uint16_t baudRate,
                                         const std::string& timeOutText,
                                         SerialOpenFailure* failure = nullptr);

// One chunk of the dump: the bytes of one read, NUL bytes left out. Never empty.
using ChunkSink = std::function<void(std::string_view chunk)>;

struct ReceiveResult {
    bool available = false;           // the port opened: "Port Available"
    std::uint64_t bytesReceived = 0;  // bytes handed to the chunk sink
    std::uint64_t nulBytesDropped = 0;
    bool cancelled = false;         // the cancel flag ended it
    bool linkBroke = false;         // the device went away or a read failed
    std::string brokeReason;        // why, for the operator, when linkBroke
    std::string unavailableReason;  // why the port did not open, when !available
};

// The receive: OpenLinkPort, then reads of up to 1000 bytes until one gives
// fewer (the instrument has been silent for the time-out after at least one
// byte, the file has ended, or the link broke), or until *cancel becomes true
// (checked also while waiting for the first byte, which has no other bound).
// Each read's bytes, NUL bytes left out, go to `onChunk`. The port is closed
// before it returns or throws. Throws InvalidTimeOut before opening the port.
ReceiveResult ReceiveFromPort(const std::string& portName, std::uint16_t baudRate,
                              const std::string& timeOutText, const ChunkSink& onChunk,
                              const std::atomic<bool>* cancel = nullptr);

// The upload frame: header, upload lines, trailer, ETX (0x03), the decimal byte
// count of the three texts, LF, CR.
std::string BuildUploadFrame(std::string_view header, std::string_view uploadLines,
                             std::string_view trailer);

// (bytes sent so far, frame size): after every 64th byte and after the last.
using SendProgress = std::function<void(std::uint64_t sent, std::uint64_t total)>;

struct SendResult {
    bool available = false;  // false: nothing was sent ("Port not Available")
    std::uint64_t bytesSent = 0;
    std::uint64_t frameSize = 0;
    bool cancelled = false;
    bool linkBroke = false;  // a byte was not taken within the time-out, or the device went
    std::string brokeReason;
    std::string unavailableReason;
};

// The transmission: checks the time-out text (throws InvalidTimeOut before
// anything is opened or built), OpenLinkPort, then the frame of BuildUploadFrame
// one byte per write. Stops early when a byte is not taken within the time-out,
// the device goes, or *cancel becomes true. The port is closed before it returns.
SendResult SendToPort(const std::string& portName, std::uint16_t baudRate,
                      const std::string& timeOutText, std::string_view header,
                      std::string_view uploadText, std::string_view trailer,
                      const SendProgress& onProgress = {},
                      const std::atomic<bool>* cancel = nullptr);

// The default texts of the send tab, every line followed by CR LF.
const std::string& DefaultUploadHeader();   // 216 bytes, STX first
const std::string& DefaultUploadTrailer();  // ETX "37842" CR LF, 8 bytes
const std::string& DefaultUploadLines();    // 13 "08TP" records, 1118 bytes
