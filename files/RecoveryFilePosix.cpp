// Recovery files on POSIX: open(), an flock held while the program keeps the
// file, write(), fsync(), and the folder synced so that a new file's name
// survives a power cut too.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FileSync.h"
#include "OutputFile.h"
#include "RecoveryFileSystem.h"

namespace recovery_system {

namespace {

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    throw FileError(std::string(what) + " \"" + path + "\": " + std::strerror(error));
}

void WriteAll(int fd, const std::string& path, const std::string& bytes) {
    const char* data = bytes.data();
    std::size_t size = bytes.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot write file", path, errno);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Gives `from` the name `to` unless a file has that name already: 0, or the
// system's error (EEXIST when the name is taken).
int NameWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // Only a kernel or a file system that does not know the flag is asked again.
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
#endif
    // A second name, refused where a file has it, then the first name gone.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

// Makes the folders of `folder` that are missing, from the top down, each
// synced into its parent: a folder whose name a power cut loses takes the
// recovery file in it along.
void MakeFolders(const std::string& folder) {
    std::vector<std::string> missing;
    std::string at = folder;
    while (at.size() > 1 && at.back() == '/') at.pop_back();
    struct stat info {};
    while (::stat(at.c_str(), &info) != 0) {
        if (errno != ENOENT) Fail("Cannot create folder", folder, errno);
        missing.push_back(at);
        const std::string parent = file_sync::FolderOf(at);
        if (parent == at) break;
        at = parent;
    }
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        if (::mkdir(made->c_str(), 0777) != 0 && errno != EEXIST)
            Fail("Cannot create folder", folder, errno);
        file_sync::SyncFolder(file_sync::FolderOf(*made));
    }
    if (::stat(folder.c_str(), &info) != 0) Fail("Cannot create folder", folder, errno);
    if (!S_ISDIR(info.st_mode)) Fail("Cannot create folder", folder, ENOTDIR);
}

}  // namespace

std::intptr_t CreateHeld(const std::string& folder, const std::string& name,
                         const std::string& header, std::string& path) {
    MakeFolders(folder);
    path = Join(folder, name);
    // Written and held under a name no search looks at, then named: another
    // program never sees the file before it is held and whole.
    const std::string making = Join(folder, "." + name + ".new");
    const int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) return kNoFile;
    if (fd < 0) Fail("Cannot create file", path, errno);
    int named = 0;
    try {
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) Fail("Cannot create file", path, errno);
        WriteAll(fd, path, header);
        file_sync::SyncFile(fd, path);
        named = NameWithoutReplacing(making, path);
        if (named != 0 && named != EEXIST) Fail("Cannot create file", path, named);
    } catch (...) {
        ::unlink(making.c_str());
        ::close(fd);
        throw;
    }
    if (named == EEXIST) {
        ::unlink(making.c_str());
        ::close(fd);
        return kNoFile;
    }
    try {
        file_sync::SyncFolder(folder);
    } catch (...) {
        ::unlink(path.c_str());
        ::close(fd);
        throw;
    }
    return fd;
}

std::intptr_t TakeIfFree(const std::string& path) {
    // Open for writing although only read: over NFS an flock becomes a
    // byte-range lock, and an exclusive one needs the file open for writing.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return kNoFile;
    struct stat info {};
    // Held by a running program, or removed by it after this open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &info) != 0 || info.st_nlink == 0 ||
        !S_ISREG(info.st_mode)) {
        ::close(fd);
        return kNoFile;
    }
    return fd;
}

void Append(std::intptr_t file, const std::string& path, const std::string& bytes) {
    WriteAll(static_cast<int>(file), path, bytes);
}

void Sync(std::intptr_t file, const std::string& path) { file_sync::SyncFile(file, path); }

std::string ReadAll(std::intptr_t file, const std::string& path) {
    std::string bytes;
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(static_cast<int>(file), buffer, sizeof buffer, at);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("Cannot read file", path, errno);
        }
        if (n == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
        at += n;
    }
}

void Close(std::intptr_t file) { ::close(static_cast<int>(file)); }

void Delete(std::intptr_t file, const std::string& path) {
    // Unlinked while still held, so that no other program takes it meanwhile.
    const int result = ::unlink(path.c_str());
    const int error = errno;
    ::close(static_cast<int>(file));
    if (result != 0 && error != ENOENT) Fail("Cannot remove file", path, error);
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

std::tm LocalTime(std::int64_t secondsSince1970) {
    const std::time_t time = static_cast<std::time_t>(secondsSince1970);
    std::tm local{};
    ::localtime_r(&time, &local);
    return local;
}

}  // namespace recovery_system
