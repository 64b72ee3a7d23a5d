#include "SerialLink.h"

#include <algorithm>
#include <cstring>

#include "UploadRecord.h"

namespace {

constexpr std::size_t kReadSize = 1000;
constexpr std::uint64_t kProgressStep = 64;
constexpr char kEtx = '\x03';

}  // namespace

LinkSettings& CurrentLinkSettings() {
    static LinkSettings settings;
    return settings;
}

void TakeLinkSettings(LinkSettings& settings, const std::string& portBoxText, int baudIndex) {
    settings.PortName = portBoxText;
    if (baudIndex >= 0 && baudIndex < static_cast<int>(kBaudRates.size()))
        settings.BaudRate = kBaudRates[static_cast<std::size_t>(baudIndex)];
}

void TakeLinkSettings(const std::string& portBoxText, int baudIndex) {
    TakeLinkSettings(CurrentLinkSettings(), portBoxText, baudIndex);
}

std::int32_t ReadTimeOutSeconds(const std::string& timeOutText) {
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
    if (i == timeOutText.size()) throw invalid();
    std::int64_t value = 0;
    for (; i < timeOutText.size(); ++i) {
        const char c = timeOutText[i];
        if (c < '0' || c > '9') throw invalid();
        value = value * 10 + (c - '0');
        if (value > 2147483648LL) throw invalid();
    }
    if (negative) value = -value;
    if (value > 2147483647LL) throw invalid();
    return static_cast<std::int32_t>(value);
}

std::uint32_t LinkTimeOutSeconds(const std::string& timeOutText) {
    const std::int32_t seconds = ReadTimeOutSeconds(timeOutText);
    if (seconds < kMinTimeOutSeconds || seconds > kMaxTimeOutSeconds)
        throw InvalidTimeOut("Time-out of " + std::to_string(seconds) +
                             " seconds is out of range: give whole seconds from " +
                             std::to_string(kMinTimeOutSeconds) + " to " +
                             std::to_string(kMaxTimeOutSeconds));
    return static_cast<std::uint32_t>(seconds);
}

std::unique_ptr<SerialPort> OpenLinkPort(const std::string& portName, std::uint16_t baudRate,
                                         const std::string& timeOutText,
                                         SerialOpenFailure* failure) {
    const std::uint32_t seconds = LinkTimeOutSeconds(timeOutText);
    auto port = OpenSerialPort(portName, failure);
    if (!port) return nullptr;

    // Failures to set the line are not fatal: the link goes on with whatever
    // the port has, and a file in place of a port takes none of this.
    SerialLineSettings line;
    port->GetLineSettings(line);
    line.BaudRate = baudRate;
    line.ByteSize = 8;
    line.StopBits = 0;
    port->SetLineSettings(line);

    SerialTimeouts timeouts;
    port->GetTimeouts(timeouts);
    timeouts.ReadIntervalTimeout = seconds * 1000;
    // A byte the line does not take within the time-out stops the transmission
    // rather than hang the program.
    if (timeouts.WriteTotalTimeoutConstant == 0)
        timeouts.WriteTotalTimeoutConstant = seconds * 1000;
    port->SetTimeouts(timeouts);
    return port;
}

ReceiveResult ReceiveFromPort(const std::string& portName, std::uint16_t baudRate,
                              const std::string& timeOutText, const ChunkSink& onChunk,
                              const std::atomic<bool>* cancel) {
    ReceiveResult result;
    SerialOpenFailure failure;
    auto port = OpenLinkPort(portName, baudRate, timeOutText, &failure);
    if (!port) {
        result.unavailableReason = failure.reason;
        return result;
    }
    result.available = true;

    char buffer[kReadSize];
    bool silenceBoundsEveryRead = false;
    std::string chunk;
    chunk.reserve(kReadSize);
    for (;;) {
        const SerialTransfer read = port->Read(buffer, kReadSize, cancel);
        // A NUL byte drops only itself: the bytes after it are the instrument's
        // data like any other.
        chunk.clear();
        for (std::size_t i = 0; i < read.count; ++i) {
            if (buffer[i] == '\0')
                ++result.nulBytesDropped;
            else
                chunk.push_back(buffer[i]);
        }
        if (!chunk.empty()) {
            result.bytesReceived += chunk.size();
            if (onChunk) onChunk(chunk);
        }
        if (read.end == SerialEnd::Done && read.count == kReadSize) {
            // The dump has begun: from now on silence ends it even between two
            // full chunks, or a dump of an exact multiple of the chunk size
            // would wait for a byte that never comes.
            if (!silenceBoundsEveryRead) {
                SerialTimeouts timeouts;
                port->GetTimeouts(timeouts);
                timeouts.ReadFirstByteTimeout = timeouts.ReadIntervalTimeout;
                port->SetTimeouts(timeouts);
                silenceBoundsEveryRead = true;
            }
            continue;
        }
        if (read.end == SerialEnd::Cancelled) result.cancelled = true;
        if (read.end == SerialEnd::Gone || read.end == SerialEnd::Failed) {
            result.linkBroke = true;
            result.brokeReason = read.reason;
        }
        break;
    }
    port->Close();
    return result;
}

std::string BuildUploadFrame(std::string_view header, std::string_view uploadLines,
                             std::string_view trailer) {
    const std::size_t length = header.size() + uploadLines.size() + trailer.size();
    std::string frame;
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

SendResult SendToPort(const std::string& portName, std::uint16_t baudRate,
                      const std::string& timeOutText, std::string_view header,
                      std::string_view uploadText, std::string_view trailer,
                      const SendProgress& onProgress, const std::atomic<bool>* cancel) {
    SendResult result;
    SerialOpenFailure failure;
    auto port = OpenLinkPort(portName, baudRate, timeOutText, &failure);
    if (!port) {
        result.unavailableReason = failure.reason;
        return result;
    }
    result.available = true;

    const std::string frame = BuildUploadFrame(header, uploadText, trailer);
    result.frameSize = frame.size();
    for (std::size_t i = 0; i < frame.size(); ++i) {
        const SerialTransfer written = port->Write(&frame[i], 1, cancel);
        if (written.count != 1) {
            if (written.end == SerialEnd::Cancelled) {
                result.cancelled = true;
            } else {
                result.linkBroke = true;
                result.brokeReason = written.reason;
            }
            break;
        }
        ++result.bytesSent;
        if (onProgress &&
            (result.bytesSent % kProgressStep == 0 || result.bytesSent == frame.size()))
            onProgress(result.bytesSent, result.frameSize);
    }
    port->Close();
    return result;
}

const std::string& DefaultUploadHeader() {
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
    static const std::string trailer =
        "\x03"
        "37842\r\n";
    return trailer;
}

const std::string& DefaultUploadLines() {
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
            text += "\r\n";
        }
        return text;
    }();
    return lines;
}
