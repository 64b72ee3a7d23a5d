// What FileHandle does the same on every system: the order of the steps of a
// held create, a take and a folder's making, and the words of their failures.

#include "FileHandle.h"

#include <utility>

#include "FileHandlePlatform.h"
#include "FileSync.h"

namespace platform = file_system::platform;

namespace {

// Takes the system's error number, which must be the one the failed step returned, and adds its
// reason in words.
[[noreturn]] void Fail(const char* what, const std::string& name, int error) {
    throw FileError(std::string(what) + " \"" + name + "\": " + file_sync::platform::Reason(error));
}

}  // namespace

// The source is left empty and unowned, so the system's handle has one owner and is closed once.
FileHandle::FileHandle(FileHandle&& other) noexcept
    : m_native(std::exchange(other.m_native, kNone)),
      m_owned(std::exchange(other.m_owned, false)) {}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    // Without this check, moving a handle to itself would close its file. Otherwise the file held
    // so far goes to `old`, which closes it at the end of the block.
    if (this != &other) {
        FileHandle old(std::move(*this));
        m_native = std::exchange(other.m_native, kNone);
        m_owned = std::exchange(other.m_owned, false);
    }
    return *this;
}

FileHandle FileHandle::Adopt(std::intptr_t native) { return FileHandle(native, true); }

FileHandle FileHandle::CreateHeld(const std::string& folder, const std::string& name,
                                  std::string_view contents, std::string& path) {
    MakeFolders(folder);
    path = platform::Join(folder, name);
    // Written and held under a name no search looks at, then named: another
    // program never sees the file before it is held and whole.
    const std::string making = platform::Join(folder, "." + name + ".new");
    std::intptr_t native = kNone;
    if (const int error = platform::CreateNew(making, native)) {
        // The hidden file belongs to someone else here, so it is not removed.
        if (platform::IsNameTaken(error)) return {};
        Fail("Cannot create file", path, error);
    }
    // From here on the handle is closed on every way out. The removals below run before that,
    // while the file is still open and held.
    FileHandle file(native, true);
    bool named = false;
    try {
        if (const int error = platform::TryHold(native)) Fail("Cannot create file", path, error);
        // Written and synced before the rename, so the final name never stands for contents that
        // are not yet on the disk.
        file.WriteAll(contents, path);
        file.Sync(path);
        named = file.RenameWithoutReplacing(making, path);
    } catch (...) {
        platform::Remove(native, making);
        throw;
    }
    if (!named) {
        platform::Remove(native, making);
        return {};
    }
    try {
        // The name itself lasts only once the folder is synced. On failure the file is removed
        // under `path`, since the hidden name is gone after the rename.
        file_sync::SyncFolder(folder);
    } catch (...) {
        platform::Remove(native, path);
        throw;
    }
    return file;
}

FileHandle FileHandle::TakeIfFree(const std::string& path) {
    std::intptr_t native = kNone;
    // Any failure to open gives an empty handle, not an exception: the caller learns only that the
    // file is not to be had.
    if (platform::OpenToHold(path, native) != 0) return {};
    // Owned before the checks, so a refusal closes it. The name is checked after the hold; the
    // other way round, the file could be removed between the two steps.
    FileHandle file(native, true);
    // Held by a running program, or removed by it after the open.
    if (platform::TryHold(native) != 0 || !platform::StillNamed(native)) return {};
    return file;
}

std::string FileHandle::ReadAll(const std::string& name) const {
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        std::size_t got = 0;
        // The offset is the count of bytes read so far, so the handle's own position plays no
        // part.
        if (const int error = platform::ReadAt(m_native, buffer, sizeof buffer, bytes.size(), got))
            Fail("Cannot read file", name, error);
        if (got == 0) return bytes;
        bytes.append(buffer, got);
    }
}

void FileHandle::Sync(const std::string& name) { file_sync::SyncFile(m_native, name); }

bool FileHandle::RenameWithoutReplacing(const std::string& from, const std::string& to) {
    const int error = platform::RenameWithoutReplacing(m_native, from, to);
    // A taken name is an answer, returned as false; other errors throw.
    if (error != 0 && !platform::IsNameTaken(error)) Fail("Cannot create file", to, error);
    return error == 0;
}

void FileHandle::Delete(const std::string& path) {
    const int error = platform::Remove(m_native, path);
    // Closes the file at the end of the function even when the line below throws, so the object is
    // empty either way.
    FileHandle closed(std::move(*this));
    if (error != 0) Fail("Cannot remove file", path, error);
}

// Climbs from the folder to the first parent that exists, then makes the missing ones in reverse.
// With only /a present, /a/b/c collects /a/b/c and /a/b, then makes /a/b before /a/b/c.
void MakeFolders(const std::string& folder) {
    std::vector<std::string> missing;
    std::string at = folder;
    while (at.size() > 1 && at.back() == '/') at.pop_back();
    for (;;) {
        const int error = platform::FolderError(at);
        if (error == 0) break;
        if (!platform::IsMissing(error)) Fail("Cannot create folder", folder, error);
        missing.push_back(at);
        const std::string parent = file_sync::FolderOf(at);
        // A path that is its own parent ends the climb, which would otherwise never stop.
        if (parent == at) break;
        at = parent;
    }
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        if (const int error = platform::MakeFolder(*made))
            Fail("Cannot create folder", folder, error);
        // Synced before the next folder is made, so each name is on the disk before anything is
        // put below it.
        file_sync::SyncFolder(file_sync::FolderOf(*made));
    }
    if (const int error = platform::FolderError(folder))
        Fail("Cannot create folder", folder, error);
}

std::vector<std::string> FolderNames(const std::string& folder) {
    return platform::FolderNames(folder);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    return platform::Join(folder, name);
}

unsigned long ProcessId() { return platform::ProcessId(); }

std::tm LocalTime(std::int64_t secondsSince1970) { return platform::LocalTime(secondsSince1970); }
