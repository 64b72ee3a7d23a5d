/*
 * Carries out the two serial commands, receiving an instrument's dump and sending it an upload
 * frame, and words the line settings for the operator. A command first has its time-out text
 * checked, then the port is opened, and SetUpLinkPort writes the line and time-outs and reads the
 * line back for CheckLine to compare. Set-up has to come before a transfer, because the interval
 * time-out is what ends a dump. ReceiveFromPort and SendToPort do the transfer alone and return a
 * fresh LinkOutcome, so ReceiveDump and SendUpload add the port name and line check afterwards.
 */
#include "SerialLink.h"

#include <algorithm>
#include <cstring>

#include "SokkiaSdr.h"
#include "TextLines.h"

namespace {

// Both the size of the receive buffer and the count a read must reach for the receive to go on; a
// smaller count ends the dump.
constexpr std::size_t kReadSize = 1000;
constexpr std::uint64_t kProgressStep = 64;
constexpr char kEtx = '\x03';

}  // namespace

const char* ParityName(LinkParity parity) {
    switch (parity) {
        case LinkParity::AsPort:
            return "as the port has it";
        case LinkParity::None:
            return "none";
        case LinkParity::Even:
            return "even";
        case LinkParity::Odd:
            return "odd";
    }
    // Reached only by a value outside the enumeration, which gives an empty name rather than a
    // null pointer.
    return "";
}

const char* FlowName(LinkFlow flow) {
    switch (flow) {
        case LinkFlow::None:
            return "none";
        case LinkFlow::XonXoff:
            return "XON/XOFF";
        case LinkFlow::RtsCts:
            return "RTS/CTS";
    }
    return "";
}

std::string LineSettingsText(const LinkSettings& settings) {
    // Indexed by the value of LinkParity, so the letters must stay in the order of its
    // enumerators: AsPort, None, Even, Odd.
    static constexpr char kParityLetters[] = {'-', 'N', 'E', 'O'};
    std::string text = std::to_string(settings.DataBits);
    text += kParityLetters[static_cast<int>(settings.Parity)];
    text += std::to_string(settings.StopBits);
    if (settings.Flow != LinkFlow::None) text += std::string(" ") + FlowName(settings.Flow);
    return text;
}

namespace {

std::string DataBitsWords(unsigned dataBits) { return std::to_string(dataBits) + " data bits"; }

std::string ParityWords(LinkParity parity) {
    switch (parity) {
        case LinkParity::AsPort:
            return "parity as the port has it";
        case LinkParity::None:
            return "no parity";
        // Even and odd share the wording after the switch, built from ParityName: "even parity".
        case LinkParity::Even:
        case LinkParity::Odd:
            break;
    }
    return std::string(ParityName(parity)) + " parity";
}

std::string StopBitsWords(unsigned stopBits) {
    return std::to_string(stopBits) + (stopBits == 1 ? " stop bit" : " stop bits");
}

std::string FlowWords(LinkFlow flow) {
    if (flow == LinkFlow::None) return "no flow control";
    return std::string(FlowName(flow)) + " flow control";
}

// The port's parity as ParityName words it, mark and space besides.
const char* PortParityName(const SerialLineSettings& line) {
    // The order of the tests matters: the odd flag means nothing while parity is off, and with
    // mark/space set it chooses between those two instead of odd and even.
    if (!line.ParityEnabled) return "none";
    if (line.ParityMarkSpace) return line.ParityOdd ? "mark" : "space";
    return line.ParityOdd ? "odd" : "even";
}

// The chosen flow control the port has exactly; a port with both kinds on,
// or only half of XON/XOFF, has none of the choices.
bool HasFlow(const SerialLineSettings& line, LinkFlow flow) {
    // Either half is enough to rule out the choices "none" and RTS/CTS, while the XON/XOFF choice
    // needs both halves below.
    const bool xonXoff = line.XonXoffOut || line.XonXoffIn;
    switch (flow) {
        case LinkFlow::None:
            return !line.RtsCtsFlow && !xonXoff;
        case LinkFlow::XonXoff:
            return !line.RtsCtsFlow && line.XonXoffOut && line.XonXoffIn;
        case LinkFlow::RtsCts:
            return line.RtsCtsFlow && !xonXoff;
    }
    return false;
}

// "8E1", "7N2 RTS/CTS": the port's line in short.
std::string PortLineText(const SerialLineSettings& line) {
    const char* parity = PortParityName(line);
    std::string text = std::to_string(line.ByteSize);
    // Turns the first letter of the parity's name into a capital: "even" gives E, "none" N, "mark"
    // M and "space" S. This relies on every name starting with a lower-case ASCII letter.
    text += static_cast<char>(parity[0] - 'a' + 'A');
    // The port's record holds a code, not a count: 0 is one stop bit, 1 is one and a half, 2 is
    // two.
    text += line.StopBits == 2 ? "2" : line.StopBits == 1 ? "1.5" : "1";
    if (line.RtsCtsFlow) text += " RTS/CTS";
    if (line.XonXoffOut || line.XonXoffIn) text += " XON/XOFF";
    return text;
}

// True only when the operator left the parity to the port and the port's own was read back.
// Otherwise the texts have nothing to add in brackets.
bool NamesPortParity(const LinkSettings& settings, const LineCheck& check) {
    return settings.Parity == LinkParity::AsPort && check.known && !check.portParity.empty();
}

}  // namespace

std::string LineSettingsText(const LinkSettings& settings, const LineCheck& check) {
    // Relies on LineSettingsTexts putting the longest text first and never returning an empty
    // list.
    return LineSettingsTexts(settings, check).front();
}

std::vector<std::string> LineSettingsTexts(const LinkSettings& settings, const LineCheck& check) {
    const std::string text = LineSettingsText(settings);
    if (!NamesPortParity(settings, check)) return {text};
    return {text + " (" + check.portParity + ", as the port had it)",
            text + " (" + check.portParity + ")", text};
}

std::string LineSettingsWords(const LinkSettings& settings, const LineCheck& check) {
    std::string parity = ParityWords(settings.Parity);
    if (NamesPortParity(settings, check)) parity += " (" + check.portParity + ")";
    return DataBitsWords(settings.DataBits) + ", " + parity + ", " +
           StopBitsWords(settings.StopBits) + ", " + FlowWords(settings.Flow);
}

LineCheck CheckLine(const LinkSettings& chosen, const SerialLineSettings& got) {
    LineCheck check;
    // Set because the caller has read the port's settings back. Where that read fails CheckLine is
    // not called, and the check keeps its initial state.
    check.known = true;
    check.line = PortLineText(got);
    // Gathers the refused settings into one list for the operator, such as "7 data bits, even
    // parity", with a comma only between entries.
    auto notTaken = [&](const std::string& words) {
        if (!check.notTaken.empty()) check.notTaken += ", ";
        check.notTaken += words;
    };
    // As SetUpLinkPort writes them.
    const unsigned dataBits = chosen.DataBits == 7 ? 7 : 8;
    // Values other than 2 count as 1, as in SetUpLinkPort. The two must agree, or a setting the
    // port took would be reported as refused.
    const unsigned stopBits = chosen.StopBits == 2 ? 2 : 1;
    if (got.ByteSize != dataBits) notTaken(DataBitsWords(dataBits));
    // A parity left to the port cannot be refused, so it is only named. A chosen one is compared
    // by its text, and as "mark" and "space" are the name of no choice, a port left on either is
    // reported.
    if (chosen.Parity == LinkParity::AsPort)
        check.portParity = PortParityName(got);
    else if (std::string_view(PortParityName(got)) != ParityName(chosen.Parity))
        notTaken(ParityWords(chosen.Parity));
    // Compares codes: one stop bit is 0 and two are 2. A port at one and a half reports 1, which
    // matches neither choice and is listed as not taken.
    if (got.StopBits != (stopBits == 2 ? 2 : 0)) notTaken(StopBitsWords(stopBits));
    if (!HasFlow(got, chosen.Flow)) notTaken(FlowWords(chosen.Flow));
    return check;
}

std::string BaudRatesText(std::string_view lastSeparator) {
    std::string text;
    for (std::size_t i = 0; i < kBaudRates.size(); ++i) {
        // The separator goes before each rate but the first, and the last rate gets the caller's
        // own. With " or " the text ends "9600, 19200 or 38400".
        if (i > 0) text += i + 1 < kBaudRates.size() ? std::string_view(", ") : lastSeparator;
        text += std::to_string(kBaudRates[i]);
    }
    return text;
}

void TakeLinkSettings(LinkSettings& settings, const std::string& portBoxText, int baudIndex) {
    settings.PortName = portBoxText;
    // The lower bound is tested before the cast, since -1 turned into an unsigned index would
    // point far outside the table.
    if (baudIndex >= 0 && baudIndex < static_cast<int>(kBaudRates.size()))
        settings.BaudRate = kBaudRates[static_cast<std::size_t>(baudIndex)];
}

std::int32_t ReadTimeOutSeconds(const std::string& timeOutText) {
    // Every refusal quotes the whole text as typed, blanks and sign included, so the operator can
    // recognise it.
    auto invalid = [&]() {
        return InvalidTimeOut("'" + timeOutText + "' is not a valid integer value");
    };
    std::size_t i = 0;
    while (i < timeOutText.size() && (timeOutText[i] == ' ' || timeOutText[i] == '\t')) ++i;
    bool negative = false;
    if (i < timeOutText.size() && (timeOutText[i] == '+' || timeOutText[i] == '-')) {
        negative = timeOutText[i] == '-';
        ++i;
    }
    // Catches an empty text, one of blanks alone and a sign with no digit after it, which the
    // digit loop would otherwise pass as 0.
    if (i == timeOutText.size()) throw invalid();
    std::int64_t value = 0;
    for (; i < timeOutText.size(); ++i) {
        const char c = timeOutText[i];
        if (c < '0' || c > '9') throw invalid();
        value = value * 10 + (c - '0');
        // Tested after every digit, so the 64-bit value cannot overflow however long the text is.
        // The limit is one above the largest positive value because "-2147483648" is valid and its
        // sign is applied only later.
        if (value > 2147483648LL) throw invalid();
    }
    if (negative) value = -value;
    // Refuses 2147483648 typed without a minus sign, which the loop had to let through.
    if (value > 2147483647LL) throw invalid();
    return static_cast<std::int32_t>(value);
}

std::uint32_t LinkTimeOutSeconds(const std::string& timeOutText) {
    const std::int32_t seconds = ReadTimeOutSeconds(timeOutText);
    // The parser accepts zero and negative numbers as integers; they are refused here with a
    // message that gives the range.
    if (seconds < kMinTimeOutSeconds || seconds > kMaxTimeOutSeconds)
        throw InvalidTimeOut("Time-out of " + std::to_string(seconds) +
                             " seconds is out of range: give whole seconds from " +
                             std::to_string(kMinTimeOutSeconds) + " to " +
                             std::to_string(kMaxTimeOutSeconds));
    return static_cast<std::uint32_t>(seconds);
}

LineCheck SetUpLinkPort(SerialPort& port, const LinkSettings& settings,
                        std::uint32_t timeOutSeconds) {
    // Failures to set the line are not fatal: the link goes on with whatever
    // the port has, and a file in place of a port takes none of this. What
    // the port took is read back, as its answer does not tell: tcsetattr
    // succeeds when any one change took, and SetCommState refuses all of a
    // record for one field it cannot do.
    SerialLineSettings line;
    // Starts from the port's current record, so that a field not assigned below, the parity for
    // AsPort among them, goes back as it was.
    port.GetLineSettings(line);
    line.BaudRate = settings.BaudRate;
    line.ByteSize = settings.DataBits == 7 ? 7 : 8;
    line.StopBits = settings.StopBits == 2 ? 2 : 0;
    // For AsPort the three parity fields stay as read. For a chosen parity, mark/space must be
    // cleared too, or "odd" would come out as mark.
    if (settings.Parity != LinkParity::AsPort) {
        line.ParityEnabled = settings.Parity != LinkParity::None;
        line.ParityOdd = settings.Parity == LinkParity::Odd;
        line.ParityMarkSpace = false;
    }
    line.RtsCtsFlow = settings.Flow == LinkFlow::RtsCts;
    line.XonXoffOut = settings.Flow == LinkFlow::XonXoff;
    line.XonXoffIn = settings.Flow == LinkFlow::XonXoff;
    port.SetLineSettings(line);
    LineCheck check;
    // Read into a new record, not into `line`, which holds what was asked for. If the port cannot
    // answer, `check` stays as constructed and claims nothing.
    if (SerialLineSettings got; port.GetLineSettings(got)) check = CheckLine(settings, got);

    // Only the interval ends a read: a total time-out left by another program
    // would end a read early, and a short read looks like the end of the dump.
    SerialTimeouts timeouts;
    port.GetTimeouts(timeouts);
    // The product fits 32 bits only for time-outs that LinkTimeOutSeconds lets through: 4294967
    // seconds give 4294967000 ms, just below 4294967296. Other callers must keep to the same
    // range.
    timeouts.ReadIntervalTimeout = timeOutSeconds * 1000;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    // A byte the line does not take within the time-out stops the transmission
    // rather than hang the program.
    timeouts.WriteTotalTimeoutMultiplier = 0;
    // SendToPort writes one byte per call, so this total bounds the wait for each byte and not for
    // the whole frame.
    timeouts.WriteTotalTimeoutConstant = timeOutSeconds * 1000;
    port.SetTimeouts(timeouts);
    return check;
}

LineCheck SetUpLinkPort(SerialPort& port, std::uint16_t baudRate, std::uint32_t timeOutSeconds) {
    LinkSettings settings;
    settings.BaudRate = baudRate;
    return SetUpLinkPort(port, settings, timeOutSeconds);
}

std::unique_ptr<SerialPort> OpenLinkPort(const LinkSettings& settings,
                                         const std::string& timeOutText, SerialOpenFailure* failure,
                                         LineCheck* line) {
    // Must stay ahead of the open: a text that cannot be used throws while the port is still
    // untouched.
    const std::uint32_t seconds = LinkTimeOutSeconds(timeOutText);
    auto port = OpenSerialPort(settings.PortName, failure);
    if (port) {
        // Runs even if the caller wants no check, since it also sets the port up; only the result
        // is optional.
        LineCheck check = SetUpLinkPort(*port, settings, seconds);
        if (line) *line = std::move(check);
    }
    return port;
}

std::unique_ptr<SerialPort> OpenLinkPort(const std::string& portName, std::uint16_t baudRate,
                                         const std::string& timeOutText,
                                         SerialOpenFailure* failure) {
    LinkSettings settings;
    settings.PortName = portName;
    settings.BaudRate = baudRate;
    return OpenLinkPort(settings, timeOutText, failure);
}

LinkOutcome ReceiveFromPort(SerialPort& port, const ChunkSink& onChunk,
                            const std::atomic<bool>* cancel) {
    LinkOutcome outcome;
    outcome.direction = LinkDirection::Receive;
    char buffer[kReadSize];
    // The index of the next byte in `buffer` not yet given to the sink. The calls made during a
    // read and the one after it share it, which is how each byte is handed on exactly once.
    std::size_t handedOn = 0;  // of the bytes in the buffer
    std::string piece;
    piece.reserve(kReadSize);
    // A NUL byte drops only itself: the bytes after it are the instrument's
    // data like any other.
    auto handOn = [&](std::size_t upTo) {
        piece.clear();
        // `upTo` counts from the start of the buffer, not from the last call. Calls with 300 and
        // then 1000 hand on bytes 0 to 299 and then 300 to 999, and a repeated value hands on
        // nothing.
        for (; handedOn < upTo; ++handedOn) {
            if (buffer[handedOn] == '\0')
                ++outcome.nulBytesDropped;
            else
                piece.push_back(buffer[handedOn]);
        }
        // A stretch of nothing but NULs is counted as dropped but does not reach the sink, which
        // is promised chunks that are never empty.
        if (piece.empty()) return;
        outcome.bytes += piece.size();
        if (onChunk) onChunk(piece);
    };

    bool silenceBoundsEveryRead = false;
    for (;;) {
        // Each read fills the buffer from its start again, so the index goes back with it.
        handedOn = 0;
        const SerialTransfer read = port.ReadWithArrivals(buffer, kReadSize, cancel, handOn);
        // Hands on what the read did not announce while it ran, or all of it if it announced
        // nothing. This comes before the end is looked at, so bytes that arrived ahead of a cancel
        // or a broken line still reach the sink.
        handOn(std::min(read.count, kReadSize));
        // Only a full read that ended normally goes on. A dump of 2000 bytes gives two full reads,
        // then a third that ends with 0 bytes after the silence and finishes the receive.
        if (read.end == SerialEnd::Done && read.count == kReadSize) {
            // The dump has begun: from now on silence ends it even between two
            // full chunks, or a dump of an exact multiple of the chunk size
            // would wait for a byte that never comes.
            if (!silenceBoundsEveryRead) {
                SerialTimeouts timeouts;
                port.GetTimeouts(timeouts);
                // Until this is set, the wait for a first byte is left unbounded, so the operator
                // may start the receive well before the instrument. It is set once, as it stays on
                // the port for the later reads.
                timeouts.ReadFirstByteTimeout = timeouts.ReadIntervalTimeout;
                port.SetTimeouts(timeouts);
                silenceBoundsEveryRead = true;
            }
            continue;
        }
        // Asked for once, after the last read and before the outcome is sorted out, so a cancelled
        // or broken receive reports its line errors too.
        port.GetLineErrors(outcome.lineErrors);
        if (read.end == SerialEnd::Cancelled) {
            outcome.end = LinkEnd::Cancelled;
        } else if (read.end == SerialEnd::Gone || read.end == SerialEnd::Failed) {
            outcome.end = LinkEnd::Broke;
            outcome.reason = read.reason;
        }
        return outcome;
    }
}

std::string BuildUploadFrame(std::string_view header, std::string_view uploadLines,
                             std::string_view trailer) {
    // Taken before the ETX is added, as the count sent covers the three texts alone. The default
    // texts give 216 + 1118 + 8 = 1342, and a frame of 1349 bytes with ETX, four digits, LF and
    // CR.
    const std::size_t length = header.size() + uploadLines.size() + trailer.size();
    std::string frame;
    // Room for what follows the texts: ETX, at most 20 digits for a 64-bit length, LF and CR, 23
    // bytes in all.
    frame.reserve(length + 24);
    frame.append(header);
    frame.append(uploadLines);
    frame.append(trailer);
    frame.push_back(kEtx);
    frame.append(std::to_string(length));
    frame.push_back('\n');
    frame.push_back('\r');
    return frame;
}

std::uint64_t CountUploadRecords(std::string_view uploadLines) {
    std::uint64_t records = 0;
    ForEachLine(uploadLines, [&](std::string_view line) {
        // A line shorter than four characters gives a shorter piece and no match; substr throws
        // only for a start beyond the end.
        if (line.substr(0, 4) == "08TP") ++records;
    });
    return records;
}

LinkOutcome SendToPort(SerialPort& port, std::string_view header, std::string_view uploadText,
                       std::string_view trailer, const SendProgress& onProgress,
                       const std::atomic<bool>* cancel) {
    LinkOutcome outcome;
    outcome.direction = LinkDirection::Send;
    // Counted from the text before anything is sent, so it tells what the upload holds, not how
    // many records got through.
    outcome.records = CountUploadRecords(uploadText);
    const std::string frame = BuildUploadFrame(header, uploadText, trailer);
    outcome.frameSize = frame.size();
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // One byte per write keeps the count exact when the line stalls, and lets a cancel or the
        // write time-out take effect between any two bytes.
        const SerialTransfer written = port.Write(&frame[i], 1, cancel);
        // The count decides, not the reported end: a write that ends as done but took no byte
        // would otherwise be counted as sent.
        if (written.count != 1) {
            if (written.end == SerialEnd::Cancelled) {
                outcome.end = LinkEnd::Cancelled;
            } else {
                outcome.end = LinkEnd::Broke;
                // A port may give back a short write without saying why.
                outcome.reason = written.reason.empty() ? "the port took no byte" : written.reason;
            }
            break;
        }
        ++outcome.bytes;
        // A frame of 1349 bytes reports at 64, 128 and so on up to 1344, then at 1349. When the
        // size is a multiple of 64 both tests hold at the last byte, and it is still reported
        // once.
        if (onProgress && (outcome.bytes % kProgressStep == 0 || outcome.bytes == frame.size()))
            onProgress(outcome.bytes, outcome.frameSize);
    }
    // The driver may hold every byte still: an instrument that takes none
    // (its line held back, no cable) must not read as a completed upload.
    if (outcome.end == LinkEnd::Completed) {
        // Done only after every byte was written. A cancel or time-out here turns an upload that
        // looked finished into one that was not.
        const SerialTransfer drained = port.Drain(cancel);
        if (drained.end == SerialEnd::Cancelled) {
            outcome.end = LinkEnd::Cancelled;
        } else if (drained.end != SerialEnd::Done) {
            outcome.end = LinkEnd::Broke;
            outcome.reason =
                drained.reason.empty() ? "the line did not take the data in time" : drained.reason;
        }
    }
    // What never left is thrown away, and not counted as sent.
    if (outcome.end != LinkEnd::Completed)
        outcome.bytes -= std::min<std::uint64_t>(port.DiscardOutput(), outcome.bytes);
    // With 200 bytes written and 50 thrown away the count returned is 150, which may be less than
    // the last progress call reported. The minimum keeps the unsigned count from wrapping below
    // zero.
    return outcome;
}

namespace {

// Opens the port for a command; nullptr, with `outcome` saying why, when it is
// not available.
std::unique_ptr<SerialPort> OpenForCommand(const LinkSettings& settings,
                                           const std::string& timeOutText, LinkOutcome& outcome,
                                           LineCheck& line) {
    SerialOpenFailure failure;
    // InvalidTimeOut passes through to the command's caller; only a port that does not open is
    // turned into an outcome.
    auto port = OpenLinkPort(settings, timeOutText, &failure, &line);
    if (!port) {
        outcome.end = LinkEnd::NotAvailable;
        outcome.reason = failure.reason;
        outcome.advice = failure.advice;
        outcome.holder = failure.holder;
    }
    return port;
}

}  // namespace

LinkOutcome ReceiveDump(const LinkSettings& settings, const std::string& timeOutText,
                        const ChunkSink& onChunk, const std::atomic<bool>* cancel) {
    LinkOutcome outcome;
    outcome.direction = LinkDirection::Receive;
    LineCheck line;
    if (auto port = OpenForCommand(settings, timeOutText, outcome, line)) {
        // Replaces the whole outcome, so whatever is to be kept from before the transfer has to be
        // filled in after it, as the port name and line are below.
        outcome = ReceiveFromPort(*port, onChunk, cancel);
        // An exception from the sink skips this line; the port is then released by its unique_ptr
        // as the block is left.
        port->Close();
    }
    // Set on both paths, so that a port that could not be opened is named in the outcome as well.
    outcome.portName = settings.PortName;
    outcome.line = std::move(line);
    return outcome;
}

LinkOutcome SendUpload(const LinkSettings& settings, const std::string& timeOutText,
                       std::string_view header, std::string_view uploadText,
                       std::string_view trailer, const SendProgress& onProgress,
                       const std::atomic<bool>* cancel) {
    LinkOutcome outcome;
    outcome.direction = LinkDirection::Send;
    LineCheck line;
    if (auto port = OpenForCommand(settings, timeOutText, outcome, line)) {
        outcome = SendToPort(*port, header, uploadText, trailer, onProgress, cancel);
        port->Close();
    } else {
        // SendToPort counts the records itself, but it did not run here. Counting them now lets
        // the outcome tell how much was to be sent.
        outcome.records = CountUploadRecords(uploadText);
    }
    outcome.portName = settings.PortName;
    outcome.line = std::move(line);
    return outcome;
}

const std::string& DefaultUploadHeader() {
    // Starting from a std::string makes each + join strings, as two literals cannot be added. The
    // runs of 32 and 11 blanks count towards the header's 216 bytes, so a change to them changes
    // the length sent in the frame.
    static const std::string header = std::string("\x02\r\n") +
                                      "00NMSDR33 V04-04.02     01-Jan-02 00:00 211121\r\n"
                                      "10NMSOLTANIYE3      121111\r\n"
                                      "06NM1.00000000      \r\n"
                                      "01NM:SET610 V31-07   024315SET610 V31-07   02431531" +
                                      std::string(32, ' ') + "0.000" + std::string(11, ' ') +
                                      "\r\n"
                                      "03NM2.000   \r\n";
    return header;
}

const std::string& DefaultUploadTrailer() {
    // The literal is split after \x03 because a hex escape takes in every hex digit that follows;
    // written in one piece, the digits 37842 would become part of the escape.
    static const std::string trailer =
        "\x03"
        "37842\r\n";
    return trailer;
}

const std::string& DefaultUploadLines() {
    // The function runs once, at the first call, and C++ makes threads that arrive together wait
    // for it. Later calls return the same string, so the reference stays valid.
    static const std::string lines = [] {
        // name, X, Y, Z, code, with three decimals as typed
        static const std::string_view kRecords[][5] = {
            {"N52", "29654.576", "30806.140", "178.436", "T"},
            {"N53", "29671.204", "30812.957", "178.912", "T"},
            {"N54", "29688.731", "30821.330", "179.305", "T"},
            {"N55", "29702.118", "30797.644", "179.020", "FN"},
            {"N56", "29695.460", "30774.285", "178.551", "FN"},
            {"N57", "29676.893", "30760.019", "177.988", "FN"},
            {"N58", "29658.302", "30768.771", "177.764", "WALL"},
            {"N59", "29641.925", "30785.406", "177.903", "WALL"},
            {"N60", "29633.017", "30803.592", "178.140", "TREE"},
            {"N61", "29647.780", "30829.163", "178.627", "TREE"},
            {"BM1", "29660.000", "30790.000", "178.000", "BM"},
            {"ST1", "29680.455", "30795.118", "178.702", "STN"},
            {"ST2", "29712.306", "30830.874", "179.436", "STN"},
        };
        std::string text;
        for (const auto& r : kRecords) {
            text += ComposeSdrRecord(r[0], r[1], r[2], r[3], r[4]);
            // ComposeSdrRecord's text gets its line end here, the last record included, so the
            // trailer starts on a line of its own.
            text += "\r\n";
        }
        return text;
    }();
    return lines;
}
