#pragma once
// What a recovery file needs of the system, in RecoveryFilePosix.cpp and
// RecoveryFileWin32.cpp. `file` is a descriptor or a Windows HANDLE; every
// failure throws FileError naming the file and the system's reason.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace recovery_system {

inline constexpr std::intptr_t kNoFile = -1;

// Creates `folder` (and its parents) when missing, then the file `name` in
// it holding `header`, held so that no other program takes it, on the disk
// with its name. Gives the file and sets `path`; kNoFile when another
// program's file has that name, which is left as it is.
std::intptr_t CreateHeld(const std::string& folder, const std::string& name,
                         const std::string& header, std::string& path);
// Opens `path` and holds it: kNoFile when another program holds it or it is
// gone.
std::intptr_t TakeIfFree(const std::string& path);
// Appends `bytes` at the end of the file.
void Append(std::intptr_t file, const std::string& path, const std::string& bytes);
void Sync(std::intptr_t file, const std::string& path);
// The file's whole contents, read from its start.
std::string ReadAll(std::intptr_t file, const std::string& path);
void Close(std::intptr_t file);
// Deletes the file and closes it.
void Delete(std::intptr_t file, const std::string& path);
// The names of the folder's entries; none when it is missing.
std::vector<std::string> FolderNames(const std::string& folder);
// `folder` and `name` joined by the system's separator.
std::string Join(const std::string& folder, const std::string& name);
unsigned long ProcessId();
std::tm LocalTime(std::int64_t secondsSince1970);

}  // namespace recovery_system
