// quorvane-instrument-sim: a total station on a pseudo-terminal, to try the
// link without an instrument.

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "InstrumentSim.h"

namespace {

// Goes to standard output for --help, and to standard error after a bad command line.
const char kUsage[] =
    "Usage: quorvane-instrument-sim [--play FILE] [--rate BYTES_PER_SECOND]\n"
    "                               [--pause OFFSET:MILLISECONDS]... [--record FILE] [--once]\n"
    "                               [--data-bits 7|8] [--parity none|even|odd]\n"
    "                               [--stop-bits 1|2] [--flow none|xonxoff|rtscts]\n"
    "                               [--expect LINE]\n"
    "\n"
    "Creates a pseudo-terminal pair and prints the path of its port on the first\n"
    "line. Each time a program sets the port up, plays FILE into the line (at\n"
    "--rate bytes per second, 960 feels like 9600 baud; 0 for no pacing), pausing\n"
    "before the byte at OFFSET for as long as asked. --record appends every byte\n"
    "the program sends to FILE. Runs until interrupted (Ctrl-C), or with --once\n"
    "until the program has closed the port after the first play.\n"
    "\n"
    "--data-bits, --parity and --stop-bits are the instrument's line (default\n"
    "8N1); --expect the line the program's port is set to, written like 7E1\n"
    "(default: the instrument's). A pseudo-terminal carries neither, so when they\n"
    "differ each byte is played as the program's UART would take it, and counted\n"
    "as a framing error. --flow is taken for the same words as the program's; a\n"
    "pseudo-terminal holds the bytes back itself.\n";

// Shared by the signal handler, the main loop and the simulator's waits and plays, so one signal
// ends whichever of them is running.
std::atomic<bool> g_stop{false};

// Only sets the flag; printing and closing are left to main, since little else may be done inside
// a signal handler.
void OnSignal(int) { g_stop.store(true); }

// flock locks belong to the open file, so the simulator's own descriptor conflicts with the
// program's even on the same port. A program that takes no such lock therefore looks as if it had
// closed the port, and so does any error other than EWOULDBLOCK.
bool PortHeldByProgram(int portFd) {
    // The program under test locks the port while it has it open.
    if (flock(portFd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
    // The probe has just taken the lock itself; kept, it would shut out the next program that
    // tries to lock the port.
    flock(portFd, LOCK_UN);
    return false;
}

std::string ReadFile(const std::string& path) {
    // Binary mode, so the dump is played with the bytes the file holds.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + path + "\"");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// Returns 0 after a normal end or --help, 2 for a bad command line and 1 for a failure while
// running.
int main(int argc, char** argv) {
    std::string playPath, recordPath;
    std::uint32_t rate = 960;
    std::vector<InstrumentSim::Pause> pauses;
    bool once = false;
    SimLine line;
    // Left unset until parsing is over, so that the default follows the instrument's final line
    // wherever --expect or the format options stand.
    std::optional<SimLine> expected;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            // Moves `i` on to the value, so the loop does not read it as an option of its own. It
            // must be called once per option.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
                return argv[++i];
            };
            if (arg == "--help" || arg == "-h") {
                std::cout << kUsage;
                return 0;
            } else if (arg == "--play") {
                playPath = value();
            } else if (arg == "--record") {
                recordPath = value();
            } else if (arg == "--rate") {
                // std::stoul throws when there is no number to read, and the catch below turns
                // that into the usage text.
                rate = static_cast<std::uint32_t>(std::stoul(value()));
            } else if (arg == "--pause") {
                const std::string v = value();
                const auto colon = v.find(':');
                if (colon == std::string::npos) throw std::invalid_argument("--pause OFFSET:MS");
                // "4096:1500" waits 1500 ms before the byte at offset 4096. The list keeps the
                // order of the command line, and Play expects rising offsets.
                pauses.push_back({std::stoul(v.substr(0, colon)),
                                  static_cast<std::uint32_t>(std::stoul(v.substr(colon + 1)))});
            } else if (arg == "--once") {
                once = true;
            } else if (arg == "--data-bits") {
                const std::string v = value();
                if (v != "7" && v != "8") throw std::invalid_argument("--data-bits 7 or 8");
                line.DataBits = v[0] - '0';
            } else if (arg == "--stop-bits") {
                const std::string v = value();
                if (v != "1" && v != "2") throw std::invalid_argument("--stop-bits 1 or 2");
                line.StopBits = v[0] - '0';
            } else if (arg == "--parity") {
                const std::string v = value();
                if (v != "none" && v != "even" && v != "odd")
                    throw std::invalid_argument("--parity none, even or odd");
                line.Parity = v == "none" ? 'N' : v == "even" ? 'E' : 'O';
            } else if (arg == "--flow") {
                // The word is checked but not stored, so it changes nothing in the play.
                const std::string v = value();
                if (v != "none" && v != "xonxoff" && v != "rtscts")
                    throw std::invalid_argument("--flow none, xonxoff or rtscts");
            } else if (arg == "--expect") {
                // ParseSimLine throws std::invalid_argument for a malformed line, which ends in
                // the same catch as the other options.
                expected = ParseSimLine(value());
            } else {
                throw std::invalid_argument("unknown argument " + arg);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "quorvane-instrument-sim: " << e.what() << "\n\n" << kUsage;
        return 2;
    }

    try {
        // Read before the pair is made, so an unreadable file ends the run before any port path is
        // printed.
        const std::string dump = playPath.empty() ? std::string() : ReadFile(playPath);
        InstrumentSim sim;
        sim.SetLine(line, expected.value_or(line));
        // std::endl flushes, so a script reading this through a pipe gets the path at once and can
        // start its program.
        std::cout << sim.PortPath() << std::endl;

        struct sigaction sa {};
        // With the handler in place, Ctrl-C no longer kills the process: the loop below ends, and
        // the recorder is stopped and its file closed.
        sa.sa_handler = OnSignal;
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);

        // Declared after `sim` and so destroyed before it, also on a throw: the recorder's thread
        // is joined while the line's descriptor is still open.
        std::unique_ptr<LineRecorder> recorder;
        int recordFd = -1;
        if (!recordPath.empty()) {
            recordFd = ::open(recordPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
            if (recordFd < 0)
                throw std::runtime_error("Cannot open file \"" + recordPath +
                                         "\": " + std::strerror(errno));
            // Runs on the recorder's thread. A write may take part of a piece, so the rest is
            // tried again; after an error the rest of that piece is left out of the file, though
            // the recorder still counts it.
            recorder = std::make_unique<LineRecorder>(sim.LineFd(), [recordFd](std::string_view b) {
                while (!b.empty()) {
                    const ssize_t n = ::write(recordFd, b.data(), b.size());
                    if (n < 0 && errno == EINTR) continue;
                    if (n <= 0) return;
                    b.remove_prefix(static_cast<std::size_t>(n));
                }
            });
        }

        // One round per program: wait for its set-up, play the dump, wait for it to close the
        // port, then put the settings back.
        while (!g_stop.load()) {
            if (!sim.WaitForSetUp(&g_stop)) break;
            std::cerr << "port set up by a program\n";
            // Without --play, or with an empty file, the round only waits for the program, which
            // is enough for recording.
            if (!dump.empty()) {
                const std::size_t sent = sim.Play(dump, rate, pauses, &g_stop);
                std::cerr << "played " << sent << " of " << dump.size() << " bytes\n";
                // The count runs over all plays, so a second play of a 100-byte dump on a
                // mismatched line reports 200.
                if (sim.FramingErrors() != 0)
                    std::cerr << "line mismatch: " << sim.FramingErrors()
                              << " framing errors so far\n";
            }
            // Looks every 20 ms, as the release of the lock gives no event to wait on.
            while (!g_stop.load() && PortHeldByProgram(sim.PortFd()))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::cerr << "port closed by the program\n";
            // Only done once the port is free, or it would undo the settings under a running
            // program. Left out, the next WaitForSetUp would see the old raw settings and play to
            // nobody.
            sim.ResetPortSettings();
            if (once) break;
        }
        if (recorder) {
            // Joins the thread before the descriptor is closed below, since the sink writes to it.
            const std::string bytes = recorder->Stop();
            std::cerr << "recorded " << bytes.size() << " bytes\n";
        }
        if (recordFd >= 0) ::close(recordFd);
    } catch (const std::exception& e) {
        std::cerr << "quorvane-instrument-sim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
