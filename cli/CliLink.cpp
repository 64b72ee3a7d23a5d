// The serial link commands of quorvane-cli: receive, send, frame and ports.

#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>

#include "Cli.h"
#include "CliPlatform.h"
#include "OutputFile.h"
#include "PortNames.h"
#include "SerialLink.h"

namespace {

std::string DefaultBaudText() { return std::to_string(kBaudRates[kDefaultBaudIndex]); }
std::string DefaultTimeOutText() { return std::to_string(kDefaultTimeOutSeconds); }

// Exit statuses beyond the common ones of Cli.h.
constexpr int kExitNotAvailable = 3;
constexpr int kExitCancelled = 130;

// The baud rates and the defaults come from the link's tables, as the window's.
std::string LinkOptions() {
    return std::string(SystemPortWords().PortOption) + "  --baud N          " +
           BaudRatesText(" or ") + "; default " + DefaultBaudText() +
           "\n"
           "  --data-bits N     7 or 8; default 8\n"
           "  --parity P        port (as the port has it), none, even or odd; default port\n"
           "  --stop-bits N     1 or 2; default 1\n"
           "  --flow F          none, xonxoff or rtscts; default none\n"
           "  --timeout S       whole seconds of silence that end a receive, and that a\n"
           "                    byte may wait for the line when sending; default " +
           DefaultTimeOutText() + "\n";
}

const char kFrameOptions[] =
    "  --header FILE     the header's bytes; default the standard SDR33 header\n"
    "  --trailer FILE    the trailer's bytes; default ETX \"37842\" CR LF\n";

const char kExitText[] =
    "Exit status: 0 done; 1 failed (bad time-out, file error, link broke off);\n"
    "2 bad usage; 3 port not available; 130 interrupted (what arrived is kept).\n";

std::atomic<bool> g_interrupted{false};

bool PrintHelp(const CliArgs& args, const char* usage, const std::string& text,
               const std::string& options) {
    return PrintCommandHelp(args, usage, text, options + "  --help            this text\n");
}

std::uint16_t BaudRate(const CliArgs& args) {
    const std::string text = args.get("--baud", DefaultBaudText());
    for (std::uint16_t rate : kBaudRates)
        if (text == std::to_string(rate)) return rate;
    throw CliUsageError("--baud must be one of " + BaudRatesText(", ") + ", not '" + text + "'");
}

// The port and the line as the options give them.
LinkSettings LineOptions(const CliArgs& args, const std::string& port, std::uint16_t baud) {
    LinkSettings settings;
    settings.PortName = port;
    settings.BaudRate = baud;
    const std::string dataBits = args.get("--data-bits", "8");
    if (dataBits != "7" && dataBits != "8")
        throw CliUsageError("--data-bits must be 7 or 8, not '" + dataBits + "'");
    settings.DataBits = static_cast<std::uint8_t>(dataBits[0] - '0');
    const std::string stopBits = args.get("--stop-bits", "1");
    if (stopBits != "1" && stopBits != "2")
        throw CliUsageError("--stop-bits must be 1 or 2, not '" + stopBits + "'");
    settings.StopBits = static_cast<std::uint8_t>(stopBits[0] - '0');
    const std::string parity = args.get("--parity", "port");
    if (parity == "port")
        settings.Parity = LinkParity::AsPort;
    else if (parity == "none")
        settings.Parity = LinkParity::None;
    else if (parity == "even")
        settings.Parity = LinkParity::Even;
    else if (parity == "odd")
        settings.Parity = LinkParity::Odd;
    else
        throw CliUsageError("--parity must be port, none, even or odd, not '" + parity + "'");
    const std::string flow = args.get("--flow", "none");
    if (flow == "none")
        settings.Flow = LinkFlow::None;
    else if (flow == "xonxoff")
        settings.Flow = LinkFlow::XonXoff;
    else if (flow == "rtscts")
        settings.Flow = LinkFlow::RtsCts;
    else
        throw CliUsageError("--flow must be none, xonxoff or rtscts, not '" + flow + "'");
    return settings;
}

std::string PortName(const CliArgs& args) {
    if (!args.has("--port")) throw CliUsageError("--port NAME is needed");
    return args.get("--port", "");
}

std::string Header(const CliArgs& args) {
    return args.has("--header") ? ReadInput(args.get("--header", "")) : DefaultUploadHeader();
}

std::string Trailer(const CliArgs& args) {
    return args.has("--trailer") ? ReadInput(args.get("--trailer", "")) : DefaultUploadTrailer();
}

// The receive's progress as the window's dialog words it, on one line of
// standard error when that is a terminal: the wait for the first byte, then
// the bytes so far, renewed at most twice a second.
class TerminalProgress {
  public:
    explicit TerminalProgress(std::string port)
        : m_on(StandardErrorIsTerminal()), m_port(std::move(port)) {
        if (m_on) Show(0);
    }
    ~TerminalProgress() { Clear(); }

    void Update(std::uint64_t bytes) {
        if (!m_on) return;
        if (m_shownBytes == 0 || Clock::now() - m_shownAt >= std::chrono::milliseconds(500))
            Show(bytes);
    }
    // Clears the line, so that the outcome starts on a clean one.
    void Clear() {
        if (m_on) std::cerr << "\r\033[K" << std::flush;
        m_on = false;
    }

  private:
    using Clock = std::chrono::steady_clock;
    void Show(std::uint64_t bytes) {
        std::cerr << "\r\033[K" << ReceiveProgressText(m_port, bytes) << std::flush;
        m_shownBytes = bytes;
        m_shownAt = Clock::now();
    }

    bool m_on;
    std::string m_port;
    std::uint64_t m_shownBytes = 0;
    Clock::time_point m_shownAt{};
};

// Says what happened as the window does: the headline on `say` as the
// command's result, the rest on standard error. Gives the exit status.
int ReportOutcome(const LinkOutcome& outcome, std::ostream& say) {
    const LinkReport report = LinkReportOf(outcome);
    if (!report.headline.empty()) say << report.headline << std::endl;
    if (!report.detail.empty()) std::cerr << report.detail << "\n";
    switch (outcome.end) {
        case LinkEnd::Completed:
            return 0;
        case LinkEnd::NotAvailable:
            return kExitNotAvailable;
        case LinkEnd::Cancelled:
            return kExitCancelled;
        case LinkEnd::Broke:
            break;
    }
    return 1;
}

}  // namespace

int RunReceive(const std::vector<std::string>& words) {
    const CliArgs args = ParseCliArgs(words, {"--port", "--baud", "--timeout", "--data-bits",
                                              "--parity", "--stop-bits", "--flow"});
    if (PrintHelp(args,
                  "receive --port NAME [--baud N] [--timeout S] [--data-bits N] [--parity P]\n"
                  "        [--stop-bits N] [--flow F] OUTPUT",
                  "Receives a dump from the instrument and appends it to OUTPUT (\"-\" for\n"
                  "standard output) as it arrives. The receive ends when the instrument has\n"
                  "been silent for the time-out, or at Ctrl-C. Then prints \"Port Available\"\n"
                  "or \"Port not Available\" (on standard error when OUTPUT is \"-\"). On a\n"
                  "terminal, standard error shows the bytes so far while the dump comes.\n\n" +
                      std::string(kExitText),
                  LinkOptions()))
        return 0;
    NeedPositional(args, 1);
    const std::string port = PortName(args);
    const LinkSettings settings = LineOptions(args, port, BaudRate(args));
    const std::string timeOut = args.get("--timeout", DefaultTimeOutText());
    LinkTimeOutSeconds(timeOut);  // a bad time-out fails before OUTPUT is touched

    const std::string output = args.positional[0];
    std::ostream& say = output == "-" ? std::cerr : std::cout;
    // Opened before the port, each chunk written as it arrives.
    AppendFile file(output);
    InterruptCancels interrupts(g_interrupted);
    std::uint64_t received = 0;
    // The dump itself on a terminal leaves no room for a progress line.
    std::optional<TerminalProgress> progress;
    if (output != "-") progress.emplace(port);
    const LinkOutcome outcome = ReceiveDump(
        settings, timeOut,
        [&](std::string_view chunk) {
            file.Append(chunk);
            received += chunk.size();
            if (progress) progress->Update(received);
        },
        &g_interrupted);
    file.Close();
    progress.reset();
    return ReportOutcome(outcome, say);
}

int RunSend(const std::vector<std::string>& words) {
    const CliArgs args =
        ParseCliArgs(words, {"--port", "--baud", "--timeout", "--header", "--trailer",
                             "--data-bits", "--parity", "--stop-bits", "--flow"});
    if (PrintHelp(args,
                  "send --port NAME [--baud N] [--timeout S] [--data-bits N] [--parity P]\n"
                  "     [--stop-bits N] [--flow F] [--header FILE] [--trailer FILE] UPLOAD",
                  "Transmits the upload frame to the instrument: the header, the bytes of\n"
                  "UPLOAD (\"-\" for standard input; usually the records of 'convert'), the\n"
                  "trailer, ETX, their byte count in decimal, LF, CR. Nothing is read back.\n"
                  "Then prints \"Sent N bytes, R records\" (R: the lines of UPLOAD that are\n"
                  "\"08TP\" records), or \"Port not Available\".\n\n" +
                      std::string(kExitText),
                  LinkOptions() + kFrameOptions))
        return 0;
    NeedPositional(args, 1);
    const std::string port = PortName(args);
    const LinkSettings settings = LineOptions(args, port, BaudRate(args));
    const std::string timeOut = args.get("--timeout", DefaultTimeOutText());
    LinkTimeOutSeconds(timeOut);
    const std::string header = Header(args);
    const std::string trailer = Trailer(args);
    const std::string upload = ReadInput(args.positional[0]);

    InterruptCancels interrupts(g_interrupted);
    const LinkOutcome outcome =
        SendUpload(settings, timeOut, header, upload, trailer, {}, &g_interrupted);
    return ReportOutcome(outcome, std::cout);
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

int RunPorts(const std::vector<std::string>& words) {
    const CliArgs args = ParseCliArgs(words, {"--dev", "--sys"});
    const PortWords& portWords = SystemPortWords();
    if (PrintHelp(args, portWords.PortsUsage, portWords.PortsText, portWords.PortsOptions))
        return 0;
    NeedPositional(args, 0);
    const std::string folder = args.get("--dev", "/dev");
    const std::vector<SerialDevice> ports = ListSerialPorts(folder, args.get("--sys", "/sys"));
    for (const SerialDevice& port : ports) {
        std::cout << port.name;
        if (!port.description.empty()) std::cout << '\t' << port.description;
        std::cout << '\n';
    }
    if (ports.empty()) std::cerr << NoPortsText(folder);
    return 0;
}
