#pragma once
// The one seam between the program's files and the system: every open,
// existence check and read of a name the user gave goes through FileHandle,
// InputFile or OutputFile, and so do the program's own files (a held create,
// a rename without replacing, a delete, a folder's names). What is the same
// on every system, such as the order of a held create's steps, is in
// FileHandle.cpp; each system's steps (FileHandlePlatform.h) are in
// FileHandlePosix.cpp and FileHandleWin32.cpp.
//
// Names are bytes. On POSIX systems they go to the system as they are. On
// Windows they are read as UTF-8 and passed to the wide-character calls, a
// long one (from MAX_PATH characters on) made whole and given the "\\?\"
// prefix; a name that is not UTF-8 is refused with FileError ("... the name
// is not valid UTF-8"), never opened as another file.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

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

    // Creates the file `name` in `folder` (made when missing, see
    // MakeFolders) holding `contents`, held as TakeIfFree holds it, and puts
    // it on the disk with its name; `path` is set to its path. An empty
    // handle when a file has that name already, or the hidden name it is
    // written under first (".name.new"), left as it is. Throws
    // FileError ("Cannot create file \"path\": reason", or a folder's,
    // write's or sync's failure); no file is left then.
    static FileHandle CreateHeld(const std::string& folder, const std::string& name,
                                 std::string_view contents, std::string& path);
    // Opens the file `path` and holds it while the handle is open, so that no
    // other program takes it: on POSIX an flock, on Windows a handle that
    // shares reading only. An empty handle when another program holds it,
    // or it is gone or no file.
    static FileHandle TakeIfFree(const std::string& path);

    bool isOpen() const { return m_native != kNone; }
    std::intptr_t native() const { return m_native; }
    // The size of a regular file; 0 for anything else (a pipe).
    std::size_t Size() const;

    // Reads up to `room` bytes into `into` and returns how many; 0 only at the
    // end. Throws FileError ("Cannot read file \"name\": reason").
    std::size_t Read(char* into, std::size_t room, const std::string& name);
    // Writes all of `bytes`. Throws FileError ("Cannot write file ...").
    void WriteAll(std::string_view bytes, const std::string& name);
    // The whole file, read from its start wherever the handle stands. Throws
    // FileError ("Cannot read file ...").
    std::string ReadAll(const std::string& name) const;
    // Puts the file's bytes on the disk (file_sync::SyncFile).
    void Sync(const std::string& name);
    // Gives the open file, named `from`, the name `to` unless a file has that
    // name: false then, and both are left as they are. Throws FileError
    // ("Cannot create file \"to\": reason").
    bool RenameWithoutReplacing(const std::string& from, const std::string& to);
    // Deletes the open file named `path` and closes it; deleted while still
    // held, so that no other program takes it meanwhile. A name already gone
    // is no failure. Throws FileError ("Cannot remove file ...").
    void Delete(const std::string& path);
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

// Makes `folder` and those of its parents that are missing, from the top
// down, each synced into its parent (file_sync::SyncFolder): a folder whose
// name a power cut loses takes the files in it along. Throws FileError
// ("Cannot create folder \"folder\": reason", "Cannot sync folder ...").
void MakeFolders(const std::string& folder);
// The names of the entries of `folder`; none when it is missing.
std::vector<std::string> FolderNames(const std::string& folder);
// `folder` and `name` joined by the system's separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// The program's process id, and a time in the local time zone, as the names
// and questions of its own files give them.
unsigned long ProcessId();
std::tm LocalTime(std::int64_t secondsSince1970);
