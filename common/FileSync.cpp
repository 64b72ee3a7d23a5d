// The watcher of FileSync.h, the same on every system.

#include "FileSync.h"

#include <atomic>

namespace file_sync {

namespace {

// Asks the installed watcher, if there is one, before each sync, and reaches the platform call
// only when it gives no reason to refuse. A refusal and a system error end in the same FileError
// wording, so callers handle both alike.
std::atomic<Watcher*> g_watcher{nullptr};

[[noreturn]] void Fail(const char* what, const std::string& name, const std::string& reason) {
    throw FileError(std::string(what) + " \"" + name + "\": " + reason);
}

}  // namespace

void SetWatcher(Watcher* watcher) { g_watcher.store(watcher); }

void SyncFile(std::intptr_t native, const std::string& name) {
    // Loaded once, so the null test and the call use the same pointer even if SetWatcher runs in
    // between.
    if (Watcher* watcher = g_watcher.load())
        if (auto refused = watcher->Syncing(Kind::File, name))
            Fail("Cannot write file", name, *refused);
    // The platform call already lets pass what has no disk behind it, such as a pipe, so a nonzero
    // result is a failure to report.
    if (const int error = platform::SyncFile(native))
        Fail("Cannot write file", name, platform::Reason(error));
}

void SyncFolder(const std::string& folder) {
    if (Watcher* watcher = g_watcher.load())
        if (auto refused = watcher->Syncing(Kind::Folder, folder))
            Fail("Cannot sync folder", folder, *refused);
    if (const int error = platform::SyncFolder(folder))
        Fail("Cannot sync folder", folder, platform::Reason(error));
}

std::string FolderOf(const std::string& path) { return platform::FolderOf(path); }

}  // namespace file_sync
