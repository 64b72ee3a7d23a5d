// OutputFile on POSIX: open(), write(), fsync(), rename() and the folder synced.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "FileSync.h"
#include "OutputFile.h"

namespace {

// Replacing a link must replace the file it points to, not the link itself.
std::string ResolveLinks(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(path, ec)) {
        auto target = std::filesystem::weakly_canonical(path, ec);
        if (!ec) return target.string();
    }
    return path;
}

std::string TempPathFor(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    std::filesystem::path target(path);
    std::string name = "." + target.filename().string() + ".tmp" + std::to_string(::getpid()) +
                       "-" + std::to_string(counter++) + "-" + std::to_string(attempt);
    return (target.parent_path() / name).string();
}

}  // namespace

OutputFile::OutputFile(std::string path) : m_path(ResolveLinks(path)) {
    if (m_path.empty()) throw FileError("Cannot create file \"\": no file name given");
    struct stat old {};
    const bool replacing = ::stat(m_path.c_str(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode)) Fail("Cannot create file", std::strerror(EISDIR));
    int fd = -1;
    for (unsigned attempt = 0; fd < 0; ++attempt) {
        m_tempPath = TempPathFor(m_path, attempt);
        fd = ::open(m_tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100)) {
            int err = errno;
            m_tempPath.clear();
            Fail("Cannot create file", std::strerror(err));
        }
    }
    m_file = FileHandle::Adopt(fd);
    // A replaced file keeps its permissions.
    if (replacing && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
}

OutputFile::~OutputFile() {
    m_file = FileHandle();
    if (!m_committed && !m_tempPath.empty()) ::unlink(m_tempPath.c_str());
}

void OutputFile::WriteOut(const char* data, std::size_t size) {
    if (!m_file.isOpen()) Fail("Cannot write file", std::strerror(EBADF));
    m_file.WriteAll(std::string_view(data, size), m_path);
#ifdef SYNC_FILE_RANGE_WRITE
    // Start the writeback now, without waiting, so that it runs while the
    // rest is made and the fsync of Commit finds little left to write. A
    // failure here shows again at that fsync.
    ::sync_file_range(static_cast<int>(m_file.native()), 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

void OutputFile::Commit() {
    Flush();
    // A full disk may only show when the data reaches it.
    file_sync::SyncFile(m_file.native(), m_path);
    m_file.Close(m_path);
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0)
        Fail("Cannot replace file", std::strerror(errno));
    m_committed = true;
    // The new name is on the disk before the caller lets go of another copy
    // of the bytes (a receive's recovery file).
    file_sync::SyncFolder(file_sync::FolderOf(m_path));
}
