#pragma once
// A file read from its start in pieces, into memory the caller holds: what a
// large dump is read through, so that no more of it is in memory at once than
// the pieces being worked on. Names are bytes as for FileHandle (UTF-8 on
// Windows).

#include <cstddef>
#include <string>

#include "FileError.h"
#include "FileHandle.h"

class InputFile {
  public:
    // Opens `path` for reading. Throws FileError ("Cannot open file ...") when
    // it does not exist, cannot be read or is a folder.
    explicit InputFile(std::string path);
    // Standard input, named "standard input" in messages.
    static InputFile StandardInput();

    // Reads up to `room` bytes into `into` and returns how many; 0 only at
    // the end of the file. A file that changes meanwhile gives what is there
    // when each piece is read. Throws FileError ("Cannot read file ...").
    std::size_t Read(char* into, std::size_t room) { return m_file.Read(into, room, m_path); }

    // The file's size when it was opened; 0 where the system gives none (a
    // pipe). Only a guess: the file may grow or shrink while it is read.
    std::size_t sizeWhenOpened() const { return m_sizeWhenOpened; }
    const std::string& path() const { return m_path; }

  private:
    InputFile(FileHandle file, std::string name);

    std::string m_path;
    FileHandle m_file;
    std::size_t m_sizeWhenOpened = 0;
};

// Reads what is left of `file` to its end. Throws FileError.
std::string ReadToEnd(InputFile& file);
// Reads the whole of standard input. Throws FileError ("Cannot read file
// \"standard input\": ...").
std::string ReadStandardInput();
