#pragma once
// The one seam between the program's files and the system: every open,
// existence check and read of a name the user gave goes through FileHandle,
// InputFile or OutputFile, with the POSIX (FileHandlePosix.cpp) and Win32
// (FileHandleWin32.cpp) code behind them.
//
// Names are bytes. On POSIX systems they go to the system as they are. On
// Windows they are read as UTF-8 and passed to the wide-character calls, a
// long one (from MAX_PATH characters on) made whole and given the "\\?\"
// prefix; a name that is not UTF-8 is refused with FileError ("... the name
// is not valid UTF-8"), never opened as another file.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FileError.h"

// An open file of the system: a descriptor on POSIX, a HANDLE on Windows.
// An owned one is closed when the object ends; standard input and output
// are borrowed and never closed. Moves, never copies.
class FileHandle {
  public:
    FileHandle() = default;
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept;
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    // Opens `path` for reading, binary. Throws FileError ("Cannot open file
    // \"path\": reason") when it does not exist, cannot be read or is a folder.
    static FileHandle OpenToRead(const std::string& path);
    // Opens `path` for appending, created when missing. Throws FileError
    // ("Cannot open file ...").
    static FileHandle OpenToAppend(const std::string& path);
    // The process's standard input and output, binary.
    static FileHandle StandardInput();
    static FileHandle StandardOutput();
    // Takes over `native`, a descriptor or a HANDLE that the caller opened.
    static FileHandle Adopt(std::intptr_t native);

    bool isOpen() const { return m_native != kNone; }
    std::intptr_t native() const { return m_native; }
    // The size of a regular file; 0 for anything else (a pipe).
    std::size_t Size() const;

    // Reads up to `room` bytes into `into` and returns how many; 0 only at the
    // end. Throws FileError ("Cannot read file \"name\": reason").
    std::size_t Read(char* into, std::size_t room, const std::string& name);
    // Writes all of `bytes`. Throws FileError ("Cannot write file ...").
    void WriteAll(std::string_view bytes, const std::string& name);
    // Closes an owned handle now and forgets a borrowed one. Throws FileError
    // ("Cannot write file ...") when the system reports the file unwritten.
    void Close(const std::string& name);

  private:
    static constexpr std::intptr_t kNone = -1;  // also INVALID_HANDLE_VALUE
    FileHandle(std::intptr_t native, bool owned) : m_native(native), m_owned(owned) {}

    std::intptr_t m_native = kNone;
    bool m_owned = false;
};

// Whether `path` names a file or folder that exists. Throws FileError for a
// name the system cannot take (on Windows, one that is not UTF-8).
bool FileExists(const std::string& path);
