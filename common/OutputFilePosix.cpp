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
#include <future>
#include <system_error>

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

// Bytes written between two syncs made while the file is written.
constexpr std::size_t kEarlySyncBytes = std::size_t(8) << 20;

}  // namespace

// A disk that keeps what it is given in a cache of its own (a virtual
// machine's, say) writes it out only when synced, so one sync at the end
// waits for the whole file. Synced on a thread of its own every few MB while
// more is made, a large file leaves Commit's sync little to wait for.
struct OutputFile::EarlySync {
    std::size_t unsynced = 0;  // bytes written since the last sync began
    std::future<void> running;

    // Waits for the last sync; throws its failure (FileError).
    void Finish() {
        if (running.valid()) running.get();
    }
};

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
    m_earlySync = std::make_unique<EarlySync>();
    // A replaced file keeps its permissions.
    if (replacing && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
}

OutputFile::~OutputFile() {
    // The sync under way uses the file.
    if (m_earlySync && m_earlySync->running.valid()) m_earlySync->running.wait();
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
    EarlySync& early = *m_earlySync;
    early.unsynced += size;
    if (early.unsynced < kEarlySyncBytes) return;
    if (early.running.valid()) {
        if (early.running.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        early.Finish();  // a failed sync fails the write that follows it
    }
    early.unsynced = 0;
    try {
        early.running = std::async(std::launch::async, [native = m_file.native(), path = m_path] {
            file_sync::SyncFile(native, path);
        });
    } catch (const std::system_error&) {
        // No thread to spare: Commit syncs it all.
    }
}

void OutputFile::Commit() {
    Flush();
    m_earlySync->Finish();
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
