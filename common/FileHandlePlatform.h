#pragma once
// The steps each system gives FileHandle, in FileHandlePosix.cpp and
// FileHandleWin32.cpp; the order they are taken in, and the words of a
// failure, are FileHandle.cpp's. `file` is a descriptor or a HANDLE. An int
// result is 0 when done, else the system's error (its words through
// file_sync::platform::Reason).

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace file_system::platform {

// Creates `path`, refused when the name is taken, for reading and appending,
// readable by its owner only. On Windows it is held from here on (it shares
// reading only).
int CreateNew(const std::string& path, std::intptr_t& file);
// Opens the file `path` to hold it: read-write on POSIX, as an flock over NFS
// needs; on Windows held from here on, and fails while another holds it.
int OpenToHold(const std::string& path, std::intptr_t& file);
// Holds `file` unless another program does: an flock on POSIX; on Windows
// nothing, its sharing holds it.
int TryHold(std::intptr_t file);
// Whether `file` is still a file with a name (not removed after the open).
bool StillNamed(std::intptr_t file);
// Reads up to `room` bytes at `at`; `got` is 0 at the end.
int ReadAt(std::intptr_t file, char* into, std::size_t room, std::uint64_t at, std::size_t& got);
// Gives `file`, named `from`, the name `to` unless that name is taken.
int RenameWithoutReplacing(std::intptr_t file, const std::string& from, const std::string& to);
// Takes the name `path` of the open `file` away; a name already gone is done.
int Remove(std::intptr_t file, const std::string& path);
// 0 when `path` is a folder.
int FolderError(const std::string& path);
// Makes the folder `path`; one already there is done.
int MakeFolder(const std::string& path);
// Whether `error` says the name is missing, or taken.
bool IsMissing(int error);
bool IsNameTaken(int error);
// The names in `folder`; none when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);
std::string Join(const std::string& folder, const std::string& name);
unsigned long ProcessId();
std::tm LocalTime(std::int64_t secondsSince1970);

}  // namespace file_system::platform
