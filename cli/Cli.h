#pragma once
// quorvane-cli: each command runs one of the link panel's commands on files.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "LineTally.h"
#include "PointRecord.h"

// A command line that the tool cannot use; main prints it with the usage hint
// and exits 2.
class CliUsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One command's words after the command name: options "--name value" (names in
// `valueOptions`), "--name=value", flags "--name", and the rest in order. "-"
// is positional. Throws CliUsageError for an option that is not known or
// lacks its value.
struct CliArgs {
    std::map<std::string, std::string> options;  // "--baud" -> "9600"
    std::set<std::string> flags;                 // "--help"
    std::vector<std::string> positional;

    bool has(const std::string& name) const { return options.count(name) != 0; }
    std::string get(const std::string& name, const std::string& fallback) const;
};
CliArgs ParseCliArgs(const std::vector<std::string>& words,
                     const std::set<std::string>& valueOptions,
                     const std::set<std::string>& flagOptions = {"--help"});

// Throws CliUsageError unless `args` has exactly `count` positional words.
void NeedPositional(const CliArgs& args, std::size_t count);

// With --help among the flags: prints "Usage: quorvane-cli <usage>", `text`
// and the options (each line as given) to standard output, and returns true.
bool PrintCommandHelp(const CliArgs& args, const std::string& usage, const std::string& text,
                      const std::string& options);

// Each returns the process exit status: 0 done, 1 the command failed (the
// message is on standard error), 2 bad usage. Files: CliFiles.cpp.
int RunCoord(const std::vector<std::string>& words);
int RunDxf(const std::vector<std::string>& words);
int RunRaw(const std::vector<std::string>& words);
int RunAngle(const std::vector<std::string>& words);
int RunConvert(const std::vector<std::string>& words);
int RunImport(const std::vector<std::string>& words);
// The serial link's commands. File: CliLink.cpp.
int RunReceive(const std::vector<std::string>& words);
int RunSend(const std::vector<std::string>& words);
int RunFrame(const std::vector<std::string>& words);
int RunPorts(const std::vector<std::string>& words);

// The map of the points as an SVG drawing. File: CliPlot.cpp.
int RunPlot(const std::vector<std::string>& words);

// Says on standard error what the lines gave under `kind`, as the window's
// status line does, where there is something to tell: that the export wrote
// 0 points, and which instrument reads INPUT's first lines where one does
// ("0 points (Sokkia); read as Leica: 45 points"); points from observations,
// observations not computed, GSI lines not read ("31 points (Leica: 30
// coordinates, 1 from observations); 1 GSI line not read (line 36: dashes in
// word 81)"). Says nothing of a dump whose points are all of coordinate
// records, every line read. `inputText` is INPUT's text where INPUT is "-"
// (standard input, read already).
void SayPoints(const std::string& inputName, std::string_view inputText, const LineTally& tally,
               InstrumentKind kind, char decimalSeparator);

// The help's line of --instrument: the words of the instrument table.
std::string InstrumentOptionHelp();

// "--instrument KIND" (default sokkia) and "--decimal-separator C" (default
// the locale settings'); each throws CliUsageError for a value it cannot use.
InstrumentKind CliInstrument(const CliArgs& args);
char CliDecimalSeparator(const CliArgs& args);

// Reads a whole file, or standard input for "-". Throws FileError.
std::string ReadInput(const std::string& name);
// Writes a whole file through OutputFile, or standard output for "-".
void WriteOutput(const std::string& name, const std::string& bytes);
