#pragma once
// How a receive or a transmission ended, and the operator's words for it: the
// window and quorvane-cli both show what LinkReportOf gives.

#include <cstdint>
#include <string>

#include "SerialPort.h"

// The first line after a receive, and after a send whose port does not open.
inline constexpr const char* kPortAvailable = "Port Available";
inline constexpr const char* kPortNotAvailable = "Port not Available";

enum class LinkDirection { Receive, Send };

// The line as the port had it once the link had set it, read back from the
// port and set beside what the operator chose.
struct LineCheck {
    bool known = false;  // false: the port could not tell (a file, a failed read)
    // The choices the port did not take, in the operator's words: "7 data
    // bits, even parity"; empty when it took them all.
    std::string notTaken;
    // Parity left as the port has it: the port's own, "none", "even", "odd",
    // "mark" or "space"; empty when the operator chose one.
    std::string portParity;
    // The line in short as the port had it: "8E1", "7N2 RTS/CTS".
    std::string line;
};

enum class LinkEnd {
    Completed,     // receive: the instrument fell silent (or the file ended); send: every byte went
    NotAvailable,  // the port did not open: nothing was read or sent
    Cancelled,     // the operator stopped it; what came, or went, so far stays
    Broke,         // the device went, a read or write failed, or the line stopped taking bytes
};

struct LinkOutcome {
    LinkDirection direction = LinkDirection::Receive;
    LinkEnd end = LinkEnd::Completed;
    std::string portName;  // as the operator gave it
    // Receive: bytes handed on (NUL bytes left out). Send: bytes the line took.
    std::uint64_t bytes = 0;
    std::uint64_t nulBytesDropped = 0;  // receive
    std::uint64_t frameSize = 0;        // send: bytes of the whole frame
    std::uint64_t records = 0;          // send: "08TP" records among the upload lines
    std::string reason;                 // NotAvailable and Broke: why, in the system's words
    std::string advice;                 // NotAvailable: how to get access, if known
    std::string holder;                 // NotAvailable: the program that holds the port, if known
    SerialLineErrors lineErrors;        // receive: what the port counted, when it can tell
    LineCheck line;                     // the line as the port had it, when it opened

    bool Available() const { return end != LinkEnd::NotAvailable; }
};

enum class LinkSeverity { Information, Warning, Error };

// What the operator is shown. `headline` is the outcome in short ("Port
// Available", "Port not Available", "Sent 574 bytes, 4 records"), empty when
// there is none; `detail` says why or what else, empty when there is nothing
// more. The window shows Text() in a box of `severity`; quorvane-cli prints
// the headline as its result and the detail on standard error.
struct LinkReport {
    LinkSeverity severity = LinkSeverity::Information;
    std::string headline;
    std::string detail;

    std::string Text() const;  // headline, a blank line, detail (either may be missing)
};

LinkReport LinkReportOf(const LinkOutcome& outcome);

// The port as messages name it: "COM1:" (/dev/ttyS0) when the name opens a
// device of another name, else just the quoted name.
std::string PortLabel(const std::string& portName);

// The progress dialog's line while a receive runs: waiting for the first byte
// (naming the device), then the bytes so far.
std::string ReceiveProgressText(const std::string& portName, std::uint64_t bytesSoFar);
// The same while a transmission runs.
std::string SendProgressText(const std::string& portName, std::uint64_t sent, std::uint64_t total);
