#pragma once
// Every sync the program asks of the system, of a file's bytes or of a
// folder's names, goes through here, so that a test can see each one and make
// one fail as a failing disk would. The system calls are in FileHandlePosix.cpp
// and FileHandleWin32.cpp.

#include <cstdint>
#include <optional>
#include <string>

#include "FileError.h"

namespace file_sync {

// Puts the bytes of the open file `native` (a descriptor or a HANDLE) on the
// disk. A file that cannot be synced by its nature (a pipe, a read-only file
// system) is no failure. Throws FileError ("Cannot write file \"name\": reason").
void SyncFile(std::intptr_t native, const std::string& name);

// Puts the names in `folder` on the disk, so that a file made, renamed or
// removed there stays so after a power cut. Nothing to do on Windows, whose
// file systems write names through. Throws FileError
// ("Cannot sync folder \"folder\": reason").
void SyncFolder(const std::string& folder);

// The folder that holds `path`: "." for a bare name.
std::string FolderOf(const std::string& path);

enum class Kind { File, Folder };

// For the tests: told of every sync before it is made. Gives the reason to
// fail it with, as the system would, or nullopt to let the sync go on.
// Called from any thread that syncs.
class Watcher {
  public:
    virtual ~Watcher() = default;
    virtual std::optional<std::string> Syncing(Kind kind, const std::string& name) = 0;
};

// Puts `watcher` (not owned) in place for every thread; nullptr takes it away.
// Done while no other thread syncs: a sync under way may still call the old one.
void SetWatcher(Watcher* watcher);

namespace platform {
// The system's own sync: 0, or the system's error.
int SyncFile(std::intptr_t native);
int SyncFolder(const std::string& folder);
// The words of a system error.
std::string Reason(int error);
// The folder that holds `path`, by the system's separators.
std::string FolderOf(const std::string& path);
}  // namespace platform

}  // namespace file_sync
