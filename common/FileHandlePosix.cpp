// FileHandle on POSIX: open(), read(), write() and close() on descriptors;
// an flock to hold a file; renameat2() or link() to name one without
// replacing another.

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "FileHandle.h"
#include "FileHandlePlatform.h"
#include "FileSync.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& name, int err) {
    throw FileError(std::string(what) + " \"" + name + "\": " + std::strerror(err));
}

}  // namespace

FileHandle::~FileHandle() {
    if (m_owned && m_native != kNone) ::close(static_cast<int>(m_native));
}

FileHandle FileHandle::OpenToRead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("Cannot open file", path, errno);
    FileHandle file(fd, true);
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) Fail("Cannot open file", path, EISDIR);
    return file;
}

FileHandle FileHandle::OpenToAppend(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) Fail("Cannot open file", path, errno);
    return FileHandle(fd, true);
}

FileHandle FileHandle::StandardInput() { return FileHandle(STDIN_FILENO, false); }
FileHandle FileHandle::StandardOutput() { return FileHandle(STDOUT_FILENO, false); }

std::size_t FileHandle::Size() const {
    struct stat st {};
    if (::fstat(static_cast<int>(m_native), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0)
        return 0;
    return static_cast<std::size_t>(st.st_size);
}

std::size_t FileHandle::Read(char* into, std::size_t room, const std::string& name) {
    for (;;) {
        const ssize_t n = ::read(static_cast<int>(m_native), into, room);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) Fail("Cannot read file", name, errno);
    }
}

void FileHandle::WriteAll(std::string_view bytes, const std::string& name) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(static_cast<int>(m_native), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("Cannot write file", name, n < 0 ? errno : EIO);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FileHandle::Close(const std::string& name) {
    const int fd = static_cast<int>(std::exchange(m_native, kNone));
    if (fd == kNone || !std::exchange(m_owned, false)) return;
    if (::close(fd) != 0) Fail("Cannot write file", name, errno);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

namespace file_sync::platform {

int SyncFile(std::intptr_t native) {
    for (;;) {
        if (::fsync(static_cast<int>(native)) == 0) return 0;
        if (errno == EINTR) continue;
        // A pipe or a terminal, or a file system with nothing to put on a disk.
        return errno == EINVAL || errno == EROFS ? 0 : errno;
    }
}

int SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder one may write in but not read cannot be opened for a sync,
    // and the system offers no other way to sync it.
    if (fd < 0) return errno == EACCES ? 0 : errno;
    const int error = SyncFile(fd);
    ::close(fd);
    return error;
}

std::string Reason(int error) { return std::strerror(error); }

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

}  // namespace file_sync::platform

namespace file_system::platform {

int CreateNew(const std::string& path, std::intptr_t& file) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    file = fd;
    return 0;
}

int OpenToHold(const std::string& path, std::intptr_t& file) {
    // Open for writing although only read: over NFS an flock becomes a
    // byte-range lock, and an exclusive one needs the file open for writing.
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno;
    file = fd;
    return 0;
}

int TryHold(std::intptr_t file) {
    return ::flock(static_cast<int>(file), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

bool StillNamed(std::intptr_t file) {
    struct stat info {};
    return ::fstat(static_cast<int>(file), &info) == 0 && info.st_nlink > 0 &&
           S_ISREG(info.st_mode);
}

int ReadAt(std::intptr_t file, char* into, std::size_t room, std::uint64_t at, std::size_t& got) {
    for (;;) {
        const ssize_t n = ::pread(static_cast<int>(file), into, room, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        got = static_cast<std::size_t>(n);
        return 0;
    }
}

int RenameWithoutReplacing(std::intptr_t, const std::string& from, const std::string& to) {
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

int Remove(std::intptr_t, const std::string& path) {
    return ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno;
}

int FolderError(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int MakeFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

bool IsMissing(int error) { return error == ENOENT; }
bool IsNameTaken(int error) { return error == EEXIST; }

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

}  // namespace file_system::platform
