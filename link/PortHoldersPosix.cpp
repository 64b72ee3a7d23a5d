#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "PortHolders.h"

namespace {

// ReadSmallFile on an open descriptor, from where it stands.
std::string ReadSmallFd(int fd) {
    constexpr std::size_t kMost = 4096;
    std::string text;
    char buffer[kMost];
    while (text.size() < kMost) {
        const ssize_t n = ::read(fd, buffer, kMost - text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) text.clear();
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace

std::string ReadSmallFile(const std::string& path) {
    // Plain calls, no stream: a process may end, and its /proc entries
    // vanish, between the look and the read, and a stream would throw then.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text = ReadSmallFd(fd);
    ::close(fd);
    return text;
}

namespace {

// "minicom (pid 4121)"; the name from /proc, "a program" where it is gone.
std::string Holder(long pid) {
    std::string name = ReadSmallFile("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (name.empty()) name = "another program";
    return name + " (pid " + std::to_string(pid) + ")";
}

bool Alive(long pid) {
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// When `pid` started, in seconds since 1970: its start in clock ticks after
// the boot (the 22nd field of /proc/<pid>/stat) and the boot's own time,
// which `boot` is set to. Negative when the system does not say.
double StartedAt(long pid, double& boot) {
#ifndef CLOCK_BOOTTIME
    (void)pid;
    (void)boot;
    return -1;
#else
    const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
    // The name, in brackets, may hold blanks and brackets: count from the last.
    std::size_t at = stat.rfind(')');
    if (at == std::string::npos) return -1;
    ++at;
    for (int field = 3; field < 22; ++field) {
        while (at < stat.size() && stat[at] == ' ') ++at;
        while (at < stat.size() && stat[at] != ' ') ++at;
    }
    while (at < stat.size() && stat[at] == ' ') ++at;
    if (at >= stat.size() || stat[at] < '0' || stat[at] > '9') return -1;
    double ticks = 0;
    for (; at < stat.size() && stat[at] >= '0' && stat[at] <= '9'; ++at)
        ticks = ticks * 10 + (stat[at] - '0');
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    timespec now{}, sinceBoot{};
    if (perSecond <= 0 || ::clock_gettime(CLOCK_REALTIME, &now) != 0 ||
        ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0)
        return -1;
    boot = static_cast<double>(now.tv_sec - sinceBoot.tv_sec) +
           static_cast<double>(now.tv_nsec - sinceBoot.tv_nsec) * 1e-9;
    return boot + ticks / static_cast<double>(perSecond);
#endif
}

// Whether `pid` lives and may have written a lock file at `writtenAt`: a
// process that started after the lock was written has only been given the
// pid of the lock's program, which has ended.
bool MayHold(long pid, const timespec& writtenAt) {
    if (!Alive(pid)) return false;
    double boot = 0;
    const double started = StartedAt(pid, boot);
    if (started < 0) return true;
    const double written =
        static_cast<double>(writtenAt.tv_sec) + static_cast<double>(writtenAt.tv_nsec) * 1e-9;
    // The start is worked out by today's clock, the lock's time was the clock's
    // then: a clock set back since makes the lock look newer (held, as it
    // should), one set forward makes it look older. A lock that looks older
    // than the boot tells of such a clock (a live program's lock is never
    // older than the boot, and /run/lock is emptied at each boot), and
    // says nothing of which came first: held.
    if (written < boot) return true;
    // A second's room for the clock ticks and the boot time worked out.
    return started <= written + 1.0;
}

bool MayHold(long pid, const std::string& path) {
    struct stat lock {};
    return ::stat(path.c_str(), &lock) != 0 || MayHold(pid, lock.st_mtim);
}

std::string LockFolder() {
    struct stat st {};
    for (const char* folder : {"/run/lock", "/var/lock"})
        if (::stat(folder, &st) == 0 && S_ISDIR(st.st_mode)) return folder;
    return {};
}

// LCK..ttyUSB0; a device in a subfolder of /dev, as /dev/pts/3, gives LCK..pts_3.
std::string LockName(const std::string& devicePath) {
    char resolved[PATH_MAX];
    std::string device = ::realpath(devicePath.c_str(), resolved) ? resolved : devicePath;
    if (device.rfind("/dev/", 0) == 0)
        device = device.substr(5);
    else if (const auto slash = device.rfind('/'); slash != std::string::npos)
        device = device.substr(slash + 1);
    for (char& c : device)
        if (c == '/') c = '_';
    return "LCK.." + device;
}

// The pid a lock file's text holds: ASCII (ten columns and a line break, as
// written by most), or the older four binary bytes. -1 when it holds neither.
long PidOf(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    long pid = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && pid < 100000000; ++i) {
        pid = pid * 10 + (text[i] - '0');
        digits = true;
    }
    if (digits) return pid;
    if (text.size() == 4) {
        int binary = 0;
        std::memcpy(&binary, text.data(), 4);
        return binary;
    }
    return -1;
}

long LockPid(const std::string& path) { return PidOf(ReadSmallFile(path)); }

// The folder of `path`, with its slash ("" for a bare name).
std::string FolderPart(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// A name of this process's own in the folder `folder` (as FolderPart gives it).
std::string OwnName(const std::string& folder) {
    static std::atomic<unsigned> counter{0};
    return folder + "LTMP." + std::to_string(::getpid()) + "." + std::to_string(counter++);
}

// Writes this process's pid into a file of its own beside `path`, then gives
// that file the lock's name: the lock never shows without its pid, and a
// taker that finds it empty would call it stale. False, with errno, when the
// lock cannot be written or exists (EEXIST).
bool WriteLock(const std::string& path) {
    const std::string own = OwnName(FolderPart(path));
    // Left by an ended program that had this pid.
    ::unlink(own.c_str());
    const int fd = ::open(own.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(::getpid()));
    const bool written = ::write(fd, text, static_cast<std::size_t>(length)) == length;
    const bool closed = ::close(fd) == 0;
    const bool linked = written && closed && ::link(own.c_str(), path.c_str()) == 0;
    const int error = written && closed ? errno : EIO;
    ::unlink(own.c_str());
    errno = error;
    return linked;
}

// A pseudo-terminal's index, from its device number; -1 for other devices.
long PtyIndex(dev_t device) {
    const unsigned major = ::major(device);
    if (major < 136 || major > 143) return -1;
    return static_cast<long>((major - 136) * 256 + ::minor(device));
}

// Whether `pid` holds the master side of pseudo-terminal `index`.
bool HoldsMaster(const std::string& fdFolder, const std::string& fdName, long index) {
    char target[PATH_MAX];
    const ssize_t n = ::readlink((fdFolder + "/" + fdName).c_str(), target, sizeof target - 1);
    if (n <= 0) return false;
    const std::string link(target, static_cast<std::size_t>(n));
    if (link.size() < 4 || link.compare(link.size() - 4, 4, "ptmx") != 0) return false;
    const std::string info = ReadSmallFile(fdFolder + "/../fdinfo/" + fdName);
    const auto at = info.find("tty-index:");
    return at != std::string::npos && std::atol(info.c_str() + at + 10) == index;
}

// Two takers that find a stale lock at once must not both take it: one
// that looked at the stale lock, and only then removed the name, would remove
// the fresh lock the other had written meanwhile. So this program's takers
// look and remove while they hold an flock on the lock folder itself, one
// after the other. And a lock is taken away by a rename to a name of the
// taker's own and removed only when it is the very file judged stale: a lock
// written meanwhile by a program that takes no such flock is put back.
class FolderGuard {
  public:
    explicit FolderGuard(const std::string& lockPath) {
        const std::string folder = FolderPart(lockPath);
        m_fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) return;
        // A taker stopped while it holds the guard must not stop the others:
        // after some 3 seconds they go on without it.
        for (int tries = 0; tries < 300; ++tries) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
            ::usleep(10000);
        }
    }
    ~FolderGuard() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

  private:
    int m_fd = -1;
};

// The lock file as a taker finds it: which file it is, and its pid.
struct FoundLock {
    bool there = false;
    struct stat file {};
    long pid = -1;
};

FoundLock FindLock(const std::string& path) {
    FoundLock found;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Unreadable, yet there: judged as one that holds no pid.
        found.there = errno != ENOENT && ::lstat(path.c_str(), &found.file) == 0;
        return found;
    }
    found.there = ::fstat(fd, &found.file) == 0;
    found.pid = PidOf(ReadSmallFd(fd));
    ::close(fd);
    return found;
}

// Takes the stale lock `stale` away from `path`.
void TakeAway(const std::string& path, const struct stat& stale) {
    const std::string away = OwnName(FolderPart(path));
    if (::rename(path.c_str(), away.c_str()) != 0) return;  // gone already
    struct stat moved {};
    if (::lstat(away.c_str(), &moved) == 0 &&
        (moved.st_dev != stale.st_dev || moved.st_ino != stale.st_ino))
        (void)::link(away.c_str(), path.c_str());  // EEXIST: a newer lock stands there
    ::unlink(away.c_str());
}

}  // namespace

std::string TakeLockFile(const std::string& lockPath, bool& taken) {
    taken = false;
    const FolderGuard guard(lockPath);
    // A few rounds: a program that takes no guard may write and remove
    // locks meanwhile.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (WriteLock(lockPath)) {
            taken = true;
            return {};
        }
        if (errno != EEXIST) return {};  // no right to lock: used without a lock
        const FoundLock found = FindLock(lockPath);
        if (!found.there) continue;  // removed meanwhile
        if (found.pid > 0 && MayHold(found.pid, found.file.st_mtim)) {
            if (found.pid == ::getpid()) return {};  // ours already, from another open
            return Holder(found.pid);
        }
        // Left by a program that has ended, or unreadable: taken over.
        TakeAway(lockPath, found.file);
    }
    return {};
}

std::string LockFileHolder(const std::string& lockPath) {
    const long pid = LockPid(lockPath);
    return pid > 0 && pid != ::getpid() && MayHold(pid, lockPath) ? Holder(pid) : std::string();
}

std::string TakeUucpLock(const std::string& devicePath, std::string& lockPath) {
    lockPath.clear();
    const std::string folder = LockFolder();
    if (folder.empty()) return {};
    const std::string path = folder + "/" + LockName(devicePath);
    bool taken = false;
    std::string holder = TakeLockFile(path, taken);
    if (taken) lockPath = path;
    return holder;
}

std::string UucpLockHolder(const std::string& devicePath) {
    const std::string folder = LockFolder();
    if (folder.empty()) return {};
    return LockFileHolder(folder + "/" + LockName(devicePath));
}

void ReleaseUucpLock(const std::string& lockPath) {
    if (lockPath.empty()) return;
    if (LockPid(lockPath) == ::getpid()) ::unlink(lockPath.c_str());
}

std::string DeviceHolder(const std::string& devicePath) {
    struct stat device {};
    if (::stat(devicePath.c_str(), &device) != 0 || !S_ISCHR(device.st_mode)) return {};
    const long ptyIndex = PtyIndex(device.st_rdev);
    const long self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return {};
    std::string found;
    while (dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0 || pid == self) continue;
        const std::string fdFolder = "/proc/" + std::string(entry->d_name) + "/fd";
        DIR* fds = ::opendir(fdFolder.c_str());
        if (fds == nullptr) continue;  // ended, or another user's
        bool holds = false, farEnd = false;
        while (dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.') continue;
            struct stat st {};
            if (::stat((fdFolder + "/" + fd->d_name).c_str(), &st) != 0) continue;
            if (S_ISCHR(st.st_mode) && st.st_rdev == device.st_rdev) holds = true;
            if (ptyIndex >= 0 && HoldsMaster(fdFolder, fd->d_name, ptyIndex)) farEnd = true;
        }
        ::closedir(fds);
        if (holds && !farEnd) {
            found = Holder(pid);
            break;
        }
    }
    ::closedir(proc);
    return found;
}
