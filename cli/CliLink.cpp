// The serial link commands of quorvane-cli: receive, send and frame.

#include <atomic>
#include <iostream>

#include "Cli.h"
#include "CliPlatform.h"
#include "OutputFile.h"
#include "SerialLink.h"

namespace {

// Exit statuses beyond the common ones of Cli.h.
constexpr int kExitNotAvailable = 3;
constexpr int kExitCancelled = 130;

const char kLinkOptions[] =
    "  --port NAME       the serial port: COM1: to COM9: (/dev/ttyS0 to /dev/ttyS8),\n"
    "                    a name in /dev such as ttyUSB0, or a path\n"
    "  --baud N          1200, 2400, 4800, 9600, 19200 or 38400; default 9600\n"
    "  --timeout S       whole seconds of silence that end a receive, and that a\n"
    "                    byte may wait for the line when sending; default 5\n";

const char kFrameOptions[] =
    "  --header FILE     the header's bytes; default the standard SDR33 header\n"
    "  --trailer FILE    the trailer's bytes; default ETX \"37842\" CR LF\n";

const char kExitText[] =
    "Exit status: 0 done; 1 failed (bad time-out, file error, link broke off);\n"
    "2 bad usage; 3 port not available; 130 interrupted (what arrived is kept).\n";

std::atomic<bool> g_interrupted{false};

bool PrintHelp(const CliArgs& args, const char* usage, const std::string& text,
               const std::string& options) {
    if (!args.flags.count("--help")) return false;
    std::cout << "Usage: quorvane-cli " << usage << "\n\n"
              << text << "\nOptions:\n"
              << options << "  --help            this text\n";
    return true;
}

std::uint16_t BaudRate(const CliArgs& args) {
    const std::string text = args.get("--baud", "9600");
    for (std::uint16_t rate : kBaudRates)
        if (text == std::to_string(rate)) return rate;
    throw CliUsageError("--baud must be one of 1200, 2400, 4800, 9600, 19200, 38400, not '" + text +
                        "'");
}

std::string PortName(const CliArgs& args) {
    if (!args.has("--port")) throw CliUsageError("--port NAME is needed");
    return args.get("--port", "");
}

void NeedPositional(const CliArgs& args, std::size_t count) {
    if (args.positional.size() != count)
        throw CliUsageError("expects " + std::to_string(count) + " file names, got " +
                            std::to_string(args.positional.size()));
}

std::string Header(const CliArgs& args) {
    return args.has("--header") ? ReadInput(args.get("--header", "")) : DefaultUploadHeader();
}

std::string Trailer(const CliArgs& args) {
    return args.has("--trailer") ? ReadInput(args.get("--trailer", "")) : DefaultUploadTrailer();
}

}  // namespace

int RunReceive(const std::vector<std::string>& words) {
    const CliArgs args = ParseCliArgs(words, {"--port", "--baud", "--timeout"});
    if (PrintHelp(args, "receive --port NAME [--baud N] [--timeout S] OUTPUT",
                  "Receives a dump from the instrument and appends it to OUTPUT (\"-\" for\n"
                  "standard output) as it arrives. The receive ends when the instrument has\n"
                  "been silent for the time-out, or at Ctrl-C. Then prints \"Port Available\"\n"
                  "or \"Port not Available\" (on standard error when OUTPUT is \"-\").\n\n" +
                      std::string(kExitText),
                  kLinkOptions))
        return 0;
    NeedPositional(args, 1);
    const std::string port = PortName(args);
    const std::uint16_t baud = BaudRate(args);
    const std::string timeOut = args.get("--timeout", "5");
    LinkTimeOutSeconds(timeOut);  // a bad time-out fails before OUTPUT is touched

    const std::string output = args.positional[0];
    std::ostream& say = output == "-" ? std::cerr : std::cout;
    // Opened before the port, each chunk written as it arrives.
    AppendFile file(output);
    InterruptCancels interrupts(g_interrupted);
    const ReceiveResult result = ReceiveFromPort(
        port, baud, timeOut, [&](std::string_view chunk) { file.Append(chunk); }, &g_interrupted);
    file.Close();

    if (!result.available) {
        say << kPortNotAvailable << std::endl;
        std::cerr << "Cannot open port \"" << port << "\": " << result.unavailableReason << "\n";
        return kExitNotAvailable;
    }
    say << kPortAvailable << std::endl;
    if (result.nulBytesDropped != 0)
        std::cerr << result.nulBytesDropped << " NUL byte(s) left out of the dump\n";
    if (result.linkBroke) {
        std::cerr << "The link on port \"" << port << "\" broke off after " << result.bytesReceived
                  << " bytes: " << result.brokeReason << "\n";
        return 1;
    }
    if (result.cancelled) {
        std::cerr << "Interrupted after " << result.bytesReceived << " bytes\n";
        return kExitCancelled;
    }
    return 0;
}

int RunSend(const std::vector<std::string>& words) {
    const CliArgs args =
        ParseCliArgs(words, {"--port", "--baud", "--timeout", "--header", "--trailer"});
    if (PrintHelp(args,
                  "send --port NAME [--baud N] [--timeout S] [--header FILE] [--trailer FILE] "
                  "UPLOAD",
                  "Transmits the upload frame to the instrument: the header, the bytes of\n"
                  "UPLOAD (\"-\" for standard input; usually the records of 'convert'), the\n"
                  "trailer, ETX, their byte count in decimal, LF, CR. Nothing is read back.\n\n" +
                      std::string(kExitText),
                  std::string(kLinkOptions) + kFrameOptions))
        return 0;
    NeedPositional(args, 1);
    const std::string port = PortName(args);
    const std::uint16_t baud = BaudRate(args);
    const std::string timeOut = args.get("--timeout", "5");
    LinkTimeOutSeconds(timeOut);
    const std::string header = Header(args);
    const std::string trailer = Trailer(args);
    const std::string upload = ReadInput(args.positional[0]);

    InterruptCancels interrupts(g_interrupted);
    const SendResult result =
        SendToPort(port, baud, timeOut, header, upload, trailer, {}, &g_interrupted);
    if (!result.available) {
        std::cout << kPortNotAvailable << std::endl;
        std::cerr << "Cannot open port \"" << port << "\": " << result.unavailableReason << "\n";
        return kExitNotAvailable;
    }
    if (result.linkBroke) {
        std::cerr << "The transmission on port \"" << port << "\" stopped after "
                  << result.bytesSent << " of " << result.frameSize
                  << " bytes: " << result.brokeReason << "\n";
        return 1;
    }
    if (result.cancelled) {
        std::cerr << "Interrupted after " << result.bytesSent << " of " << result.frameSize
                  << " bytes\n";
        return kExitCancelled;
    }
    std::cout << "Sent " << result.bytesSent << " bytes" << std::endl;
    return 0;
}

int RunFrame(const std::vector<std::string>& words) {
    const CliArgs args = ParseCliArgs(words, {"--header", "--trailer"});
    if (PrintHelp(args, "frame [--header FILE] [--trailer FILE] UPLOAD OUTPUT",
                  "Writes the bytes that 'send' would transmit for UPLOAD to OUTPUT (\"-\"\n"
                  "for standard input and output).\n",
                  kFrameOptions))
        return 0;
    NeedPositional(args, 2);
    const std::string header = Header(args);
    const std::string trailer = Trailer(args);
    const std::string upload = ReadInput(args.positional[0]);
    WriteOutput(args.positional[1], BuildUploadFrame(header, upload, trailer));
    return 0;
}
