#pragma once
// The serial link of the link panel: the settings taken from the port box and
// the baud rate group, the port set-up, the receive of an instrument's dump and
// the transmission of an upload frame.
//
// Threading: the receive and the transmission block until they have ended. A
// caller that keeps a window alive runs them on a worker thread; the callbacks
// are then called on that worker thread, synchronously (the chunk sink also
// from within a read, as bytes come), and must hand their data to the window
// thread themselves (queue it, or copy it under a lock) rather than touch
// widgets. While a callback runs, the line's bytes wait in the system's
// buffer, so callbacks should be quick. An exception thrown by a callback
// propagates to the caller; ReceiveDump and SendUpload close the port first.
// The cancel flag may be set from any thread at any time.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "LinkOutcome.h"
#include "SerialPort.h"

enum class LinkParity { AsPort, None, Even, Odd };
enum class LinkFlow { None, XonXoff, RtsCts };

// The port and the baud rate of the link panel, replaced by every receive and
// send command from the port box and the baud rate group before it opens the
// port, and the line settings the operator chose.
struct LinkSettings {
    std::string PortName = "COM1:";
    std::uint16_t BaudRate = 0;  // bits per second; 0 until settings are taken
    std::uint8_t DataBits = 8;   // 7 or 8
    LinkParity Parity = LinkParity::AsPort;
    std::uint8_t StopBits = 1;  // 1 or 2
    // Off unless chosen: a port left with XON/XOFF on takes DC1 and DC3 bytes
    // out of a dump.
    LinkFlow Flow = LinkFlow::None;
};

// The line settings' choices as the window and quorvane-cli name them, in the
// order they offer them: "7" "8"; "as the port has it" "none" "even" "odd";
// "1" "2"; "none" "XON/XOFF" "RTS/CTS".
inline constexpr std::array<std::uint8_t, 2> kDataBitsChoices = {7, 8};
inline constexpr std::array<LinkParity, 4> kParityChoices = {LinkParity::AsPort, LinkParity::None,
                                                             LinkParity::Even, LinkParity::Odd};
inline constexpr std::array<std::uint8_t, 2> kStopBitsChoices = {1, 2};
inline constexpr std::array<LinkFlow, 3> kFlowChoices = {LinkFlow::None, LinkFlow::XonXoff,
                                                         LinkFlow::RtsCts};
const char* ParityName(LinkParity parity);  // "as the port has it", "none", "even", "odd"
const char* FlowName(LinkFlow flow);        // "none", "XON/XOFF", "RTS/CTS"
// The line in short, as terminal programs write it: "8N1", "7E2", "8-1" (parity
// as the port has it), then " XON/XOFF" or " RTS/CTS" when chosen.
std::string LineSettingsText(const LinkSettings& settings);
// The same, and for parity as the port has it the port's own once a link has
// read it back: "8-1 (even, as the port had it)".
std::string LineSettingsText(const LinkSettings& settings, const LineCheck& check);
// The texts of LineSettingsText for a place that may be too narrow, longest
// first: "8-1 (even, as the port had it)", "8-1 (even)", "8-1". Just the one
// when the choice names its parity or the port's is not known.
std::vector<std::string> LineSettingsTexts(const LinkSettings& settings, const LineCheck& check);
// The line in words: "7 data bits, even parity, 2 stop bits, XON/XOFF flow
// control"; "parity as the port has it", "no parity", "no flow control"; for
// parity as the port has it, the port's own once known: "parity as the port
// has it (even)".
std::string LineSettingsWords(const LinkSettings& settings, const LineCheck& check = LineCheck());

// What the port made of the line chosen: `got` is what it reported once the
// link had set the line. The port's baud rate is not looked at. For parity as
// the port has it, its parity is named rather than compared.
LineCheck CheckLine(const LinkSettings& chosen, const SerialLineSettings& got);

// The items of the baud rate group, by index, for the window and quorvane-cli
// alike: their captions, the rates --baud takes, and the one chosen at the start.
inline constexpr std::array<std::uint16_t, 6> kBaudRates = {1200, 2400, 4800, 9600, 19200, 38400};
inline constexpr int kDefaultBaudIndex = 3;  // "9600"
// The rates in the table's order, "1200, 2400, ..., 19200" then `lastSeparator`
// and "38400".
std::string BaudRatesText(std::string_view lastSeparator);

// PortName := `portBoxText` unchanged; BaudRate := kBaudRates[baudIndex], or
// unchanged when the index is outside the table (-1: nothing selected).
void TakeLinkSettings(LinkSettings& settings, const std::string& portBoxText, int baudIndex);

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
// The time-out box's text at the start, and --timeout's default.
inline constexpr std::int32_t kDefaultTimeOutSeconds = 5;
inline constexpr std::int32_t kMaxTimeOutSeconds = 4294967;  // its milliseconds fit 32 bits

// ReadTimeOutSeconds, then the range check: throws InvalidTimeOut("Time-out of
// <n> seconds is out of range: give whole seconds from 1 to 4294967") outside it.
std::uint32_t LinkTimeOutSeconds(const std::string& timeOutText);

// Writes the link's line settings to an open port (the baud rate, data bits,
// stop bits and flow control of `line`, its parity or, for AsPort, the port's
// own; raw mode) and its time-outs: a read interval of `timeOutSeconds`, no
// total read time-out, a write time-out as long. Every setting is written, so
// that nothing another program left on the port changes the link. A port that
// refuses them is used as it is; the settings are read back from the port and
// the result says what it did not take (CheckLine), or knows nothing when
// the port cannot tell (a file).
LineCheck SetUpLinkPort(SerialPort& port, const LinkSettings& line, std::uint32_t timeOutSeconds);
// The same with the default line: 8 data bits, parity as the port has it,
// 1 stop bit, no flow control.
LineCheck SetUpLinkPort(SerialPort& port, std::uint16_t baudRate, std::uint32_t timeOutSeconds);

// The port set-up: checks the time-out text first (throws InvalidTimeOut, the
// port then is never opened), opens `settings.PortName` for exclusive use and
// sets it up with SetUpLinkPort. Returns nullptr when the port is not
// available; `failure`, if given, then says why. `line`, if given, gets what
// SetUpLinkPort found. The caller owns and closes it.
std::unique_ptr<SerialPort> OpenLinkPort(const LinkSettings& settings,
                                         const std::string& timeOutText,
                                         SerialOpenFailure* failure = nullptr,
                                         LineCheck* line = nullptr);
// The same with the default line.
std::unique_ptr<SerialPort> OpenLinkPort(const std::string& portName, std::uint16_t baudRate,
                                         const std::string& timeOutText,
                                         SerialOpenFailure* failure = nullptr);

// The bytes of the dump as they come, each once and in order, NUL bytes left
// out: a read's bytes are handed on piece by piece while the read gathers
// them, when the port tells of arrivals, and the rest when it ends. Never empty.
using ChunkSink = std::function<void(std::string_view chunk)>;

// (bytes sent so far, frame size): after every 64th byte and after the last.
using SendProgress = std::function<void(std::uint64_t sent, std::uint64_t total)>;

// The receive on an open, set-up port: reads of up to 1000 bytes until one
// gives fewer (the instrument has been silent for the interval time-out after
// at least one byte, the file has ended, or the link broke), or until *cancel
// becomes true (checked also while waiting for the first byte, which has no
// other bound). Once a read has come back full, silence bounds the wait for the
// next read's first byte too, so that a dump of an exact multiple of 1000
// bytes ends. The outcome also holds the line errors the port counted, when
// it can tell. Leaves the port open. The outcome's port name is empty.
LinkOutcome ReceiveFromPort(SerialPort& port, const ChunkSink& onChunk,
                            const std::atomic<bool>* cancel = nullptr);

// The upload frame: header, upload lines, trailer, ETX (0x03), the decimal byte
// count of the three texts, LF, CR.
std::string BuildUploadFrame(std::string_view header, std::string_view uploadLines,
                             std::string_view trailer);

// The lines of `uploadLines` that are "08TP" records.
std::uint64_t CountUploadRecords(std::string_view uploadLines);

// The transmission on an open, set-up port: the frame of BuildUploadFrame one
// byte per write, then a wait until the bytes have left the port (Drain).
// Stops early when a byte is not taken or does not leave (the write time-out,
// the device gone, a failed or short write), or when *cancel becomes true;
// the bytes written that had not left are then thrown away, and the
// outcome's count is of those that left. Leaves the port open. The outcome's
// port name is empty.
LinkOutcome SendToPort(SerialPort& port, std::string_view header, std::string_view uploadText,
                       std::string_view trailer, const SendProgress& onProgress = {},
                       const std::atomic<bool>* cancel = nullptr);

// The "Start" command's work: OpenLinkPort with the settings and the time-out
// text (throws InvalidTimeOut before anything is opened), ReceiveFromPort,
// and the port closed on every path, an exception of `onChunk` included. The
// outcome holds what the port made of the line (LineCheck).
LinkOutcome ReceiveDump(const LinkSettings& settings, const std::string& timeOutText,
                        const ChunkSink& onChunk, const std::atomic<bool>* cancel = nullptr);

// The send command's work: the same with SendToPort.
LinkOutcome SendUpload(const LinkSettings& settings, const std::string& timeOutText,
                       std::string_view header, std::string_view uploadText,
                       std::string_view trailer, const SendProgress& onProgress = {},
                       const std::atomic<bool>* cancel = nullptr);

// The default texts of the send tab, every line followed by CR LF.
const std::string& DefaultUploadHeader();   // 216 bytes, STX first
const std::string& DefaultUploadTrailer();  // ETX "37842" CR LF, 8 bytes
const std::string& DefaultUploadLines();    // 13 "08TP" records, 1118 bytes
