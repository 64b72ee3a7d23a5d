#pragma once
// Every file the program writes goes through OutputFile: the bytes go to a
// temporary file in the target's folder, which replaces the target only when
// Commit() has written and closed it. A failure leaves any earlier file of
// that name untouched and no temporary file behind.
//
// File names are bytes. On POSIX systems they go to the system as they are; on
// Windows they are read as UTF-8 (as the window and the command line hand them
// over) and opened with the system's wide-character calls, so that folders and
// files with Persian names work whatever the ANSI code page (FileHandle.h).

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "FileError.h"
#include "FileHandle.h"

class OutputFile {
  public:
    // Creates the temporary file beside `path`. Throws FileError
    // ("Cannot create file ...") when the folder does not allow it.
    explicit OutputFile(std::string path);
    // Removes the temporary file unless Commit() succeeded.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Buffers `bytes`; writes to disk whenever the buffer is large. Throws
    // FileError ("Cannot write file ...").
    void Write(std::string_view bytes);
    void Write(char byte);
    // Flushes, syncs, closes and renames over the target, then syncs the
    // target's folder so that the new name survives a power cut. Throws
    // FileError; when only the folder sync fails ("Cannot sync folder ..."),
    // the new file is in place but not known to be on the disk.
    void Commit();

    const std::string& path() const { return m_path; }

  private:
    void Flush();
    // Writes straight to the temporary file. Throws FileError.
    void WriteOut(const char* data, std::size_t size);
    [[noreturn]] void Fail(const char* what, const std::string& reason);

    std::string m_path;
    std::string m_tempPath;
    std::string m_buffer;
    FileHandle m_file;  // the temporary file
    bool m_committed = false;
    // Syncs made while more is written, where the system gains by them.
    struct EarlySync;
    std::unique_ptr<EarlySync> m_earlySync;
};

// Writes `bytes` as the whole file `path` through OutputFile.
void WriteWholeFile(const std::string& path, std::string_view bytes);

// Reads the whole file `path`, a pipe too. A file that changes while it is
// read gives what was read, up to where it ended. Throws FileError ("Cannot
// open file ..." or "Cannot read file ...").
std::string ReadWholeFile(const std::string& path);
