#pragma once
// What quorvane-cli needs of the system beyond files and ports. Per system:
// CliPlatformPosix.cpp and CliPlatformWin32.cpp.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "AppendFile.h"

// The words after the program's name. On Windows they are taken from the
// wide-character command line and given as UTF-8, the encoding of file names
// in the program (see OutputFile.h), so that Persian names pass unchanged.
std::vector<std::string> CommandLineWords(int argc, char** argv);

// Standard input, output and error pass bytes unchanged: on Windows they are
// switched out of text mode, which would add a CR before every LF.
void UseBinaryStandardStreams();

// True when standard error is a terminal (a console window on Windows), where
// a progress line may be redrawn in place.
bool StandardErrorIsTerminal();

// The status words (8-bit text: names from the dump, the degree sign 0xB0)
// as standard error should carry them: on POSIX under a UTF-8 locale, each
// byte through the system's 8-bit code page into UTF-8; on Windows, where
// standard error is a console, from the ANSI code page into the console's;
// elsewhere the bytes unchanged.
std::string StandardErrorText(std::string_view bytes);

// While it lives, Ctrl-C (and SIGTERM, or closing the console window) sets
// `flag` instead of ending the tool, so that the port is closed and what
// arrived is kept. A closed console (or logoff, shutdown) ends the process
// once the handler returns: the handler waits, up to 4.5 s, until this object
// is destroyed, so it must outlive the files the work writes.
class InterruptCancels {
  public:
    explicit InterruptCancels(std::atomic<bool>& flag);
    ~InterruptCancels();
    InterruptCancels(const InterruptCancels&) = delete;
    InterruptCancels& operator=(const InterruptCancels&) = delete;
};

// A new private folder for temporary files, and its name. Throws FileError.
std::string MakeTempFolder();
// Removes the folder and what it holds; failures are ignored.
void RemoveTempFolder(const std::string& folder);

// How the port is named on this system, for the help texts.
struct PortWords {
    const char* PortOption;    // the --port lines of a command's help
    const char* PortsUsage;    // the ports command and its options
    const char* PortsText;     // what the ports command does
    const char* PortsOptions;  // the lines of its options
};
const PortWords& SystemPortWords();

// What the ports command says when it found none (in the device folder
// `folder` on POSIX).
std::string NoPortsText(const std::string& folder);
