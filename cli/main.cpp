// quorvane-cli: the link panel's commands on files, for batch work and checks.

#include <cstring>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "Cli.h"
#include "CliPlatform.h"
#include "Instruments.h"
#include "Version.h"

namespace {

// The command list here is written by hand, apart from kCommands: a new command needs an entry in
// both. The text must keep its @KINDS@ mark, which Usage() looks up without a check; were it gone,
// replace would throw std::out_of_range.
const char kUsage[] =
    "Usage: quorvane-cli COMMAND [OPTIONS] ARGS...\n"
    "\n"
    "Commands:\n"
    "  coord   --instrument KIND INPUT OUTPUT   coordinate file\n"
    "  dxf     --instrument KIND INPUT OUTPUT   DXF drawing\n"
    "  raw     INPUT OUTPUT                     raw file\n"
    "  angle   --instrument KIND INPUT OUTPUT   angle file (empty unless KIND is pentax)\n"
    "  convert INPUT OUTPUT                     upload records, each line followed by CR LF\n"
    "  import  INPUT OUTPUT                     coordinate list import; appends to OUTPUT\n"
    "  receive --port NAME [--baud N] [--timeout S] [LINE] OUTPUT\n"
    "                                           appends a dump from the instrument to OUTPUT\n"
    "  send    --port NAME [--baud N] [--timeout S] [LINE] [--header FILE] [--trailer FILE] "
    "UPLOAD\n"
    "                                           transmits an upload to the instrument\n"
    "  frame   [--header FILE] [--trailer FILE] UPLOAD OUTPUT\n"
    "                                           writes the upload frame's bytes\n"
    "  ports                                    lists the serial devices, one per line\n"
    "  plot    --instrument KIND INPUT OUTPUT.svg\n"
    "                                           map of the points as an SVG drawing\n"
    "\n"
    "KIND is @KINDS@.\n"
    "INPUT is read as the received lines; \"-\" is standard input or output.\n"
    "--decimal-separator C overrides the separator of the locale settings.\n"
    "LINE is --data-bits 7|8, --parity port|none|even|odd, --stop-bits 1|2,\n"
    "--flow none|xonxoff|rtscts (default 8 data bits, the port's parity,\n"
    "1 stop bit, no flow control).\n"
    "'quorvane-cli COMMAND --help' tells more of one command;\n"
    "'quorvane-cli --version' prints the version.\n";

// The usage with the instrument table's words.
std::string Usage() {
    std::string usage = kUsage;
    // "0 to last" is true only while the table's kinds run from 0 upward in row order with the
    // highest in the last row.
    const int last = static_cast<int>(Instruments().back().Kind);
    // 7 is the length of "@KINDS@". Only the first mark is replaced, so a second one would be
    // printed as it stands.
    usage.replace(usage.find("@KINDS@"), 7,
                  InstrumentWordList(false) + " (or 0 to " + std::to_string(last) + ")");
    return usage;
}

struct Command {
    const char* name;
    // Gets the words after the command's name and returns the exit status of the process.
    int (*run)(const std::vector<std::string>&);
};

const Command kCommands[] = {
    {"coord", RunCoord},     {"dxf", RunDxf},       {"raw", RunRaw},         {"angle", RunAngle},
    {"convert", RunConvert}, {"import", RunImport}, {"receive", RunReceive}, {"send", RunSend},
    {"frame", RunFrame},     {"ports", RunPorts},   {"plot", RunPlot},
};

}  // namespace

int main(int argc, char** argv) {
    // Comes before anything is printed or a command runs, as commands may pass file bytes through
    // the standard streams.
    UseBinaryStandardStreams();
    const std::vector<std::string> all = CommandLineWords(argc, argv);
    // Usage shown for a mistake goes to standard error with status 2; usage that was asked for
    // goes to standard output with status 0. Scripts can tell the two apart, and a redirected
    // output holds no error text.
    if (all.empty()) {
        std::cerr << Usage();
        return 2;
    }
    const std::string command = all[0];
    // Looks at the first word only, so "coord --help" is left to the command's own help.
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << Usage();
        return 0;
    }
    if (command == "--version") {
        std::cout << "quorvane-cli " << kQuorvaneVersion << "\n";
        return 0;
    }
    const std::vector<std::string> words(all.begin() + 1, all.end());
    // A matching entry returns from inside the loop, by its status or by a handler, so the lines
    // after the loop are reached only when no name matched.
    for (const auto& c : kCommands) {
        if (command != c.name) continue;
        // Handlers are tried in order, so the usage error stands first: behind std::exception, a
        // CliUsageError derived from it would end with status 1 and without the hint. Status 2
        // means a wrong command line, 1 a command that failed at its work.
        try {
            return c.run(words);
        } catch (const CliUsageError& e) {
            std::cerr << "quorvane-cli " << command << ": " << e.what() << "\n"
                      << "Try 'quorvane-cli " << command << " --help'.\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "quorvane-cli: unknown command '" << command << "'\n\n" << Usage();
    return 2;
}
