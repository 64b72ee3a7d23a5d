// The file commands of quorvane-cli.

#include <algorithm>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>

#include "Cli.h"
#include "CliPlatform.h"
#include "FileCommands.h"
#include "InputFile.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "ReadAs.h"
#include "TextLines.h"
#include "UploadRecord.h"

namespace {

struct FileCommandHelp {
    const char* usage;
    const char* text;
};

const char kCommonOptions[] =
    "  --decimal-separator C   the decimal separator for numbers (default: the\n"
    "                          locale settings' one, \".\" where they name none)\n"
    "  --help                  this text\n"
    "INPUT and OUTPUT may be \"-\" for standard input and output. An OUTPUT file is\n"
    "replaced only when it has been written whole.\n";

bool PrintHelp(const CliArgs& args, const char* usage, const char* text, bool instrument) {
    return PrintCommandHelp(args, usage, text,
                            (instrument ? InstrumentOptionHelp() : std::string()) + kCommonOptions);
}

// Runs `write(path)` on OUTPUT, or for "-" on a file in a private temporary
// folder whose bytes then go to standard output.
template <class Fn>
void WithOutputPath(const std::string& output, Fn&& write) {
    if (output != "-") {
        write(output);
        return;
    }
    const std::string dir = MakeTempFolder();
    const std::string path = dir + "/out";
    try {
        write(path);
        std::string bytes = ReadWholeFile(path);
        RemoveTempFolder(dir);
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
    } catch (...) {
        RemoveTempFolder(dir);
        throw;
    }
}

// The lines of a file or text, one at a time, for the "read as" hint.
std::function<bool(std::string&)> LinesOf(LineBlocks& blocks) {
    auto block = std::make_shared<LineBlock>();
    auto rest = std::make_shared<std::string_view>();
    return [&blocks, block, rest](std::string& line) {
        while (rest->empty()) {
            if (!blocks.Next(*block)) return false;
            *rest = block->lines;
        }
        const std::size_t end = FindLineBreak(rest->data(), 0, rest->size());
        line.assign(rest->substr(0, end));
        const bool crlf =
            end + 1 < rest->size() && (*rest)[end] == '\r' && (*rest)[end + 1] == '\n';
        rest->remove_prefix(std::min(rest->size(), end + (crlf ? 2 : 1)));
        return true;
    };
}

}  // namespace

void SayPoints(const std::string& inputName, std::string_view inputText, const LineTally& tally,
               InstrumentKind kind, char decimalSeparator) {
    std::optional<ReadAsHint> hint;
    if (tally.Points() == 0) {
        LineBlocks blocks =
            inputName != "-" ? LineBlocks::OfFile(inputName) : LineBlocks::OfText(inputText);
        hint = FindReadAs(LinesOf(blocks), kind, decimalSeparator);
    } else if (!TallyHasNews(tally)) {
        return;
    }
    std::cerr << StandardErrorText(PointsStatusText(tally, kind, hint, decimalSeparator)) << "\n";
}

namespace {

// Says a failure that stopped a conversion on standard error, naming its line
// as the window does ("Line 4 of points.txt."), every byte of it; returns the
// exit status.
int SayNumberFailure(const LinesMade& made, const std::string& inputName) {
    if (!made.Failure) return 0;
    const std::string text =
        NumberFailureText(*made.Failure, inputName == "-" ? "standard input" : inputName) + "\n";
    std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
    return 1;
}

// The common shape of coord, dxf and angle: options, INPUT, OUTPUT. `save`
// takes INPUT's text, or its blocks and a tally where it can: a file is then
// read a block at a time, while the blocks before are converted, and what
// the lines gave is said on standard error as the window's status line says
// it (SayPoints).
template <class Fn>
int RunExport(const std::vector<std::string>& words, const char* usage, const char* text,
              bool instrument, Fn&& save) {
    std::set<std::string> options = {"--decimal-separator"};
    if (instrument) options.insert("--instrument");
    CliArgs args = ParseCliArgs(words, options);
    if (PrintHelp(args, usage, text, instrument)) return 0;
    NeedPositional(args, 2);
    const InstrumentKind kind = CliInstrument(args);
    const char separator = CliDecimalSeparator(args);
    const std::string& inputName = args.positional[0];
    if constexpr (std::is_invocable_v<Fn, const std::string&, LineBlocks&, InstrumentKind, char,
                                      LineTally*>) {
        LineTally tally;
        auto saveAll = [&](LineBlocks& input) {
            WithOutputPath(args.positional[1], [&](const std::string& path) {
                save(path, input, kind, separator, &tally);
            });
        };
        std::string input;
        if (inputName != "-") {
            LineBlocks blocks = LineBlocks::OfFile(inputName);
            saveAll(blocks);
        } else {
            input = ReadInput(inputName);
            LineBlocks blocks = LineBlocks::OfText(input);
            saveAll(blocks);
        }
        SayPoints(inputName, input, tally, kind, separator);
    } else {
        const std::string input = ReadInput(inputName);
        WithOutputPath(args.positional[1],
                       [&](const std::string& path) { save(path, input, kind, separator); });
    }
    return 0;
}

}  // namespace

std::string ReadInput(const std::string& name) {
    return name == "-" ? ReadStandardInput() : ReadWholeFile(name);
}

void WriteOutput(const std::string& name, const std::string& bytes) {
    if (name == "-") {
        std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        std::cout.flush();
        if (!std::cout) throw FileError("Cannot write standard output");
        return;
    }
    WriteWholeFile(name, bytes);
}

int RunCoord(const std::vector<std::string>& words) {
    return RunExport(words, "coord [--instrument KIND] INPUT OUTPUT",
                     "Writes one line \"name,x,y,z,code,\" for every point that INPUT's lines\n"
                     "hold in the instrument's format; lines that hold no point are skipped.\n"
                     "The window's status words go to standard error where they tell more than\n"
                     "the count: points from observations, observations not computed, GSI\n"
                     "lines not read, or 0 points and the instrument that reads the lines.\n",
                     true,
                     [](const std::string& path, LineBlocks& input, InstrumentKind kind, char sep,
                        LineTally* tally) { SaveCoordFile(path, input, kind, sep, tally); });
}

int RunDxf(const std::vector<std::string>& words) {
    return RunExport(words, "dxf [--instrument KIND] INPUT OUTPUT",
                     "Writes a DXF drawing with a POINT and the name, height and code TEXTs\n"
                     "of every point that INPUT's lines hold in the instrument's format.\n"
                     "The window's status words go to standard error as for coord.\n",
                     true,
                     [](const std::string& path, LineBlocks& input, InstrumentKind kind, char sep,
                        LineTally* tally) { SaveDxfFile(path, input, kind, sep, tally); });
}

int RunAngle(const std::vector<std::string>& words) {
    return RunExport(words, "angle [--instrument KIND] INPUT OUTPUT",
                     "Writes the angle list of a Pentax CSV dump: one value of each line from\n"
                     "the third on, each followed by three blanks, a line break after each\n"
                     "\"PPD\" record. The file is empty unless KIND is pentax.\n",
                     true,
                     [](const std::string& path, const std::string& input, InstrumentKind kind,
                        char) { SaveAngFile(path, input, static_cast<std::uint16_t>(kind)); });
}

int RunRaw(const std::vector<std::string>& words) {
    CliArgs args = ParseCliArgs(words, {});
    if (args.flags.count("--help")) {
        std::cout << "Usage: quorvane-cli raw INPUT OUTPUT\n\n"
                     "Writes INPUT's text unchanged.\n\nOptions:\n  --help  this text\n";
        return 0;
    }
    NeedPositional(args, 2);
    const std::string input = ReadInput(args.positional[0]);
    WithOutputPath(args.positional[1], [&](const std::string& path) { SaveRawFile(path, input); });
    return 0;
}

int RunConvert(const std::vector<std::string>& words) {
    CliArgs args = ParseCliArgs(words, {"--decimal-separator"});
    if (PrintHelp(args, "convert INPUT OUTPUT",
                  "Turns every line \"name x y z [code]\" of INPUT into a Sokkia SDR \"08TP\"\n"
                  "upload record, each followed by CR LF. A line whose coordinate is missing\n"
                  "or not a number stops the conversion; the records before it are written.\n",
                  false))
        return 0;
    NeedPositional(args, 2);
    const char separator = CliDecimalSeparator(args);
    const std::string input = ReadInput(args.positional[0]);
    const LinesMade made = UploadRecordsOf(input, separator);
    WriteOutput(args.positional[1], JoinLines(made.Lines));
    return SayNumberFailure(made, args.positional[0]);
}

int RunImport(const std::vector<std::string>& words) {
    CliArgs args = ParseCliArgs(words, {"--decimal-separator"});
    if (PrintHelp(args, "import INPUT OUTPUT",
                  "Reads a coordinate list (\"name x y z [code]\" separated by blanks) and\n"
                  "appends each point to OUTPUT as the line \"name,+00000000.000,...,code,\",\n"
                  "as the window appends it to the received lines. A line whose number does\n"
                  "not convert stops the import; the lines before it are appended.\n",
                  false))
        return 0;
    NeedPositional(args, 2);
    const char separator = CliDecimalSeparator(args);
    const std::string& input = args.positional[0];
    const std::string& output = args.positional[1];
    const LinesMade made = AutocogoLinesOfText(ReadInput(input), separator);
    const std::vector<std::string>& lines = made.Lines;
    auto append = [&] {
        std::string text;
        if (output != "-" && FileExists(output)) text = ReadWholeFile(output);
        // As a text area adds a line: after a line break, never inside a line.
        if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
        text += JoinLines(lines);
        WriteOutput(output, text);
    };
    append();
    return SayNumberFailure(made, input);
}
