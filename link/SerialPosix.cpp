// SerialPort on POSIX: termios for the line, poll() for the time-outs, flock()
// and TIOCEXCL for exclusive use.

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/serial.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "PortHolders.h"
#include "SerialPort.h"
#include "SerialReadLoop.h"

namespace {

// Waits are cut into slices this long so that a cancel flag is seen soon.
constexpr int kCancelSliceMs = 50;
// How often a drain looks at the driver's output queue.
constexpr int kOutputPollMs = 10;

using Clock = std::chrono::steady_clock;

std::string SystemReason(int err) { return std::strerror(err); }

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

struct BaudCode {
    std::uint32_t rate;
    speed_t code;
};
constexpr BaudCode kBaudCodes[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},     {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

std::uint32_t RateOf(speed_t code) {
    for (const auto& b : kBaudCodes)
        if (b.code == code) return b.rate;
    return 0;
}

class SerialPosix final : public SerialPort {
  public:
    SerialPosix(int fd, bool isTty, std::string path, std::string lockPath)
        : m_fd(fd), m_isTty(isTty), m_path(std::move(path)), m_lockPath(std::move(lockPath)) {
        m_countsErrors = isTty && ReadErrorCounts(m_errorsAtOpen);
        struct stat st {};
        // Unix 98 pseudo-terminal slaves: majors 136 to 143.
        m_isPty = isTty && fstat(fd, &st) == 0 && ::major(st.st_rdev) >= 136 &&
                  ::major(st.st_rdev) <= 143;
    }
    ~SerialPosix() override { Close(); }

    bool IsSerialDevice() const override { return m_isTty; }

    bool GetLineSettings(SerialLineSettings& s) override {
        termios t{};
        if (!m_isTty || tcgetattr(m_fd, &t) != 0) return false;
        s.BaudRate = RateOf(cfgetospeed(&t));
        switch (t.c_cflag & CSIZE) {
            case CS5:
                s.ByteSize = 5;
                break;
            case CS6:
                s.ByteSize = 6;
                break;
            case CS7:
                s.ByteSize = 7;
                break;
            default:
                s.ByteSize = 8;
                break;
        }
        s.StopBits = (t.c_cflag & CSTOPB) ? 2 : 0;
        s.ParityEnabled = (t.c_cflag & PARENB) != 0;
        s.ParityOdd = (t.c_cflag & PARODD) != 0;
#ifdef CMSPAR
        s.ParityMarkSpace = (t.c_cflag & CMSPAR) != 0;
#endif
#ifdef CRTSCTS
        s.RtsCtsFlow = (t.c_cflag & CRTSCTS) != 0;
#endif
        s.XonXoffOut = (t.c_iflag & IXON) != 0;
        s.XonXoffIn = (t.c_iflag & IXOFF) != 0;
        return true;
    }

    bool SetLineSettings(const SerialLineSettings& s) override {
        termios t{};
        if (!m_isTty || tcgetattr(m_fd, &t) != 0) return false;

        auto setFlag = [](tcflag_t& flags, tcflag_t bit, bool on) {
            flags = on ? (flags | bit) : (flags & ~bit);
        };
        t.c_cflag &= ~CSIZE;
        t.c_cflag |= s.ByteSize == 5 ? CS5 : s.ByteSize == 6 ? CS6 : s.ByteSize == 7 ? CS7 : CS8;
        setFlag(t.c_cflag, CSTOPB, s.StopBits != 0);
        setFlag(t.c_cflag, PARENB, s.ParityEnabled);
        setFlag(t.c_cflag, PARODD, s.ParityOdd);
#ifdef CMSPAR
        setFlag(t.c_cflag, CMSPAR, s.ParityMarkSpace);
#endif
#ifdef CRTSCTS
        setFlag(t.c_cflag, CRTSCTS, s.RtsCtsFlow);
#endif
        setFlag(t.c_iflag, IXON, s.XonXoffOut);
        setFlag(t.c_iflag, IXOFF, s.XonXoffIn);
        // A three-wire cable has no carrier: without CLOCAL the line would hang
        // up whenever DCD drops.
        t.c_cflag |= CREAD | CLOCAL;

        // Raw: the line discipline must pass every byte unchanged. Parity and
        // flow-control bits above stay as set. Parity is not checked: a byte
        // with an error would come as NUL, and the driver counts it anyway.
        t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY);
#ifdef IUCLC
        t.c_iflag &= ~IUCLC;
#endif
        t.c_oflag &= ~OPOST;
        t.c_lflag &= ~(ECHO | ECHONL | ECHOE | ECHOK | ICANON | ISIG | IEXTEN);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;

        for (const auto& b : kBaudCodes) {
            if (b.rate == s.BaudRate) {
                cfsetispeed(&t, b.code);
                cfsetospeed(&t, b.code);
                break;
            }
        }
        return tcsetattr(m_fd, TCSANOW, &t) == 0;
    }

    bool GetTimeouts(SerialTimeouts& timeouts) override {
        timeouts = m_timeouts;
        return m_isTty;
    }
    bool SetTimeouts(const SerialTimeouts& timeouts) override {
        m_timeouts = timeouts;
        return m_isTty;
    }

    // The driver's counters run from its start; the difference is ours.
    bool GetLineErrors(SerialLineErrors& errors) override {
        SerialLineErrors now;
        if (!m_countsErrors || m_fd < 0 || !ReadErrorCounts(now)) return false;
        // 32-bit counters that may wrap between the two readings.
        auto since = [](std::uint64_t now, std::uint64_t then) {
            return static_cast<std::uint32_t>(now - then);
        };
        errors.Framing = since(now.Framing, m_errorsAtOpen.Framing);
        errors.Parity = since(now.Parity, m_errorsAtOpen.Parity);
        errors.Overrun = since(now.Overrun, m_errorsAtOpen.Overrun);
        errors.Breaks = since(now.Breaks, m_errorsAtOpen.Breaks);
        return true;
    }

    SerialTransfer Read(char* buffer, std::size_t size, const std::atomic<bool>* cancel) override {
        return ReadWithArrivals(buffer, size, cancel, {});
    }

    SerialTransfer ReadWithArrivals(char* buffer, std::size_t size, const std::atomic<bool>* cancel,
                                    const ReadArrivals& arrived) override {
        SerialTransfer r;
        if (m_fd < 0) {
            r.end = SerialEnd::Failed;
            r.reason = "the port is closed";
            return r;
        }
        if (!m_isTty) return ReadFile(buffer, size, cancel);
        return ReadSerialTimed(buffer, size, m_timeouts, cancel, arrived,
                               [this](char* into, std::size_t room, int waitMs) {
                                   return ReadStep(into, room, waitMs);
                               });
    }

    // Waits for the line to have bytes, then reads them.
    SerialStep ReadStep(char* into, std::size_t room, int waitMs) {
        pollfd p{m_fd, POLLIN, 0};
        const int n = poll(&p, 1, waitMs);
        if (n < 0) {
            if (errno == EINTR) return {};
            return {0, SerialEnd::Failed, SystemReason(errno)};
        }
        if (n == 0) return {};
        if (p.revents & POLLIN) {
            const ssize_t got = ::read(m_fd, into, room);
            if (got > 0) return {static_cast<std::size_t>(got), SerialEnd::Done, {}};
            if (got == 0) return {0, SerialEnd::Gone, kDeviceGone};
            if (errno == EAGAIN || errno == EINTR) return {};
            if (errno == EIO) return {0, SerialEnd::Gone, kDeviceGone};
            return {0, SerialEnd::Failed, SystemReason(errno)};
        }
        // POLLHUP or POLLERR without data: nothing more will come.
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return {0, SerialEnd::Gone, kDeviceGone};
        return {};
    }

    SerialTransfer Write(const char* bytes, std::size_t count,
                         const std::atomic<bool>* cancel) override {
        SerialTransfer r;
        if (m_fd < 0) {
            r.end = SerialEnd::Failed;
            r.reason = "the port is closed";
            return r;
        }
        const auto limit = std::chrono::milliseconds(m_timeouts.WriteTotalTimeoutConstant);
        const auto start = Clock::now();
        while (r.count < count) {
            if (Cancelled(cancel)) {
                r.end = SerialEnd::Cancelled;
                return r;
            }
            const ssize_t put = ::write(m_fd, bytes + r.count, count - r.count);
            if (put > 0) {
                r.count += static_cast<std::size_t>(put);
                continue;
            }
            if (put < 0 && errno == EINTR) continue;
            if (put < 0 && errno != EAGAIN) {
                if (errno == EIO || errno == ENXIO) return Broke(r, SerialEnd::Gone, kDeviceGone);
                return Broke(r, SerialEnd::Failed, SystemReason(errno));
            }
            // The line holds our bytes back (flow control, a full buffer).
            int waitMs = kCancelSliceMs;
            if (m_timeouts.WriteTotalTimeoutConstant != 0) {
                const auto left = limit - (Clock::now() - start);
                if (left <= Clock::duration::zero())
                    return Broke(r, SerialEnd::Stalled, "the line did not take the data in time");
                waitMs = static_cast<int>(std::min<long long>(
                    std::chrono::ceil<std::chrono::milliseconds>(left).count(), kCancelSliceMs));
            }
            pollfd p{m_fd, POLLOUT, 0};
            if (poll(&p, 1, waitMs) < 0 && errno != EINTR)
                return Broke(r, SerialEnd::Failed, SystemReason(errno));
            if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & POLLOUT))
                return Broke(r, SerialEnd::Gone, kDeviceGone);
        }
        r.end = SerialEnd::Done;
        return r;
    }

    SerialTransfer Drain(const std::atomic<bool>* cancel) override {
        SerialTransfer r;
        if (m_fd < 0) return Broke(r, SerialEnd::Failed, "the port is closed");
        if (!m_isTty) return r;
        const auto limit = std::chrono::milliseconds(m_timeouts.WriteTotalTimeoutConstant);
        int waiting = 0;
        // A driver that keeps no count cannot be waited for.
        if (ioctl(m_fd, TIOCOUTQ, &waiting) != 0) return OutputCountFailed(r);
        Clock::time_point lastLeft = Clock::now();
        while (waiting > 0) {
            if (Cancelled(cancel)) {
                r.end = SerialEnd::Cancelled;
                return r;
            }
            if (m_timeouts.WriteTotalTimeoutConstant != 0 && Clock::now() - lastLeft >= limit)
                return Broke(r, SerialEnd::Stalled, "the line did not take the data in time");
            std::this_thread::sleep_for(std::chrono::milliseconds(kOutputPollMs));
            int now = 0;
            if (ioctl(m_fd, TIOCOUTQ, &now) != 0) return OutputCountFailed(r);
            if (now < waiting) lastLeft = Clock::now();
            waiting = now;
        }
        return r;
    }

    std::size_t DiscardOutput() override {
        if (m_fd < 0 || !m_isTty) return 0;
        int waiting = 0;
        if (ioctl(m_fd, TIOCOUTQ, &waiting) != 0 || waiting < 0) waiting = 0;
        // A pseudo-terminal queues nothing on this side: a flush would throw
        // away what the far end has not read yet, bytes that have left.
        if (!m_isPty) tcflush(m_fd, TCOFLUSH);
        return static_cast<std::size_t>(waiting);
    }

    void Close() override {
        if (m_fd < 0) return;
        // The exclusive flag belongs to the tty, not to our descriptor: a
        // pseudo-terminal keeps it after we close, and would refuse the next open.
        if (m_isTty && ioctl(m_fd, TIOCNXCL) != 0) {
            // A hung-up descriptor takes no more requests; a fresh one clears
            // the flag (which a pseudo-terminal would otherwise keep).
            const int fresh = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (fresh >= 0) {
                ioctl(fresh, TIOCNXCL);
                ::close(fresh);
            }
        }
        ::close(m_fd);  // also releases the flock
        m_fd = -1;
        ReleaseUucpLock(m_lockPath);
        m_lockPath.clear();
    }

  private:
    // A pseudo-terminal and many USB adapters have no counters.
    bool ReadErrorCounts(SerialLineErrors& counts) const {
#if defined(__linux__) && defined(TIOCGICOUNT)
        serial_icounter_struct c{};
        if (ioctl(m_fd, TIOCGICOUNT, &c) != 0) return false;
        counts.Framing = static_cast<unsigned>(c.frame);
        counts.Parity = static_cast<unsigned>(c.parity);
        counts.Overrun = static_cast<std::uint32_t>(static_cast<unsigned>(c.overrun) +
                                                    static_cast<unsigned>(c.buf_overrun));
        counts.Breaks = static_cast<unsigned>(c.brk);
        return true;
#else
        (void)counts;
        return false;
#endif
    }

    static SerialTransfer Broke(SerialTransfer r, SerialEnd end, std::string reason) {
        r.end = end;
        r.reason = std::move(reason);
        return r;
    }

    // TIOCOUTQ failed: a hung-up tty answers EIO; a driver without the
    // request leaves nothing to wait for.
    static SerialTransfer OutputCountFailed(SerialTransfer r) {
        const int err = errno;
        if (err == EIO || err == ENXIO) return Broke(r, SerialEnd::Gone, kDeviceGone);
        if (err == ENOTTY || err == EINVAL) return r;
        return Broke(r, SerialEnd::Failed, SystemReason(err));
    }

    // A file read in place of a port: as much as the buffer holds, so that a
    // dump saved earlier is replayed in the same chunks.
    SerialTransfer ReadFile(char* buffer, std::size_t size, const std::atomic<bool>* cancel) {
        SerialTransfer r;
        while (r.count < size) {
            if (Cancelled(cancel)) {
                r.end = SerialEnd::Cancelled;
                return r;
            }
            const ssize_t got = ::read(m_fd, buffer + r.count, size - r.count);
            if (got > 0) {
                r.count += static_cast<std::size_t>(got);
                continue;
            }
            if (got == 0) {
                r.end = SerialEnd::EndOfFile;
                return r;
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd p{m_fd, POLLIN, 0};
                poll(&p, 1, kCancelSliceMs);
                if (p.revents & (POLLHUP | POLLERR)) {
                    r.end = SerialEnd::EndOfFile;
                    return r;
                }
                continue;
            }
            return Broke(r, SerialEnd::Failed, SystemReason(errno));
        }
        r.end = SerialEnd::Done;
        return r;
    }

    int m_fd;
    bool m_isTty;
    bool m_isPty = false;
    std::string m_path;      // as opened, to clear the exclusive flag after a hang-up
    std::string m_lockPath;  // the UUCP lock file taken, if any
    SerialTimeouts m_timeouts;
    bool m_countsErrors = false;
    SerialLineErrors m_errorsAtOpen;
};

// A descriptor closed when it goes out of scope, unless the port took it.
class Descriptor {
  public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }
    void Close() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }
    void Forget() { m_fd = -1; }

  private:
    int m_fd;
};

// The UUCP lock file taken for an open, removed when it goes out of scope
// unless the port took it.
class UucpLock {
  public:
    UucpLock() = default;
    ~UucpLock() { Release(); }
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;
    std::string& Path() { return m_path; }
    void Release() {
        ReleaseUucpLock(m_path);
        m_path.clear();
    }
    void Forget() { m_path.clear(); }

  private:
    std::string m_path;
};

// Serial devices belong to a group whose members may open them: "dialout" on
// Debian and its kin, "uucp" on some others. The device's own group says which.
std::string AccessAdvice(const std::string& path) {
    std::string name = "dialout";
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && st.st_gid != 0 && S_ISCHR(st.st_mode)) {
        if (const struct group* entry = ::getgrgid(st.st_gid)) name = entry->gr_name;
    }
    return "Add your user to the " + name + " group (sudo usermod -aG " + name +
           " $USER) and log in again.";
}

bool NamesDevEntry(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    struct stat st {};
    return ::stat(("/dev/" + name).c_str(), &st) == 0;
}

}  // namespace

std::string SerialDevicePath(const std::string& name) {
    // COM names as Windows emulation layers map them.
    if (const auto number = ComPortNumber(name)) return "/dev/ttyS" + std::to_string(*number - 1);
    if (name.find('/') == std::string::npos && NamesDevEntry(name)) return "/dev/" + name;
    return name;
}

std::unique_ptr<SerialPort> OpenSerialPort(const std::string& name, SerialOpenFailure* failure) {
    auto fail = [failure](std::string why) -> std::unique_ptr<SerialPort> {
        if (failure) failure->reason = std::move(why);
        return nullptr;
    };
    const std::string held = kHeldByAnotherProgram;
    // Refused because another program has it: named where the system tells.
    auto inUse = [&](const std::string& path, std::string holder) {
        if (holder.empty()) holder = DeviceHolder(path);
        if (failure) failure->holder = std::move(holder);
        return fail(held);
    };
    if (std::string problem = PortNameProblem(name); !problem.empty()) return fail(problem);

    const std::string path = SerialDevicePath(name);
    // A terminal program that keeps only the UUCP lock file is honoured before
    // the device is touched (an open may change its modem lines).
    if (std::string holder = UucpLockHolder(path); !holder.empty()) return inUse(path, holder);
    // Until the port takes them over, the lock file and the descriptor (and
    // with it the flock) are given back on every way out, a throw included;
    // the descriptor first, as Close() does.
    UucpLock lock;
    // O_NONBLOCK: an open must not wait for a carrier, and reads and writes
    // wait in poll() where the time-outs and the cancel flag are kept.
    Descriptor fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        const int err = errno;
        if (err == EBUSY) return inUse(path, {});
        if ((err == EACCES || err == EPERM) && failure) failure->advice = AccessAdvice(path);
        return fail(SystemReason(err));
    }
    struct stat st {};
    if (fstat(fd.Get(), &st) == 0 && S_ISDIR(st.st_mode)) return fail("it is a folder");
    // TIOCEXCL does not stop root; a lock on the device itself does, and
    // other programs (pyserial's exclusive mode, for one) take the same lock.
    if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        if (err == EWOULDBLOCK) {
            fd.Close();
            return inUse(path, {});
        }
        return fail(SystemReason(err));
    }
    const bool isTty = isatty(fd.Get()) != 0;
#ifdef TIOCGEXCL
    // Root gets past another program's TIOCEXCL: ask for it instead.
    int heldExclusive = 0;
    if (isTty && ioctl(fd.Get(), TIOCGEXCL, &heldExclusive) == 0 && heldExclusive != 0) {
        fd.Close();
        return inUse(path, {});
    }
#endif
    // A program that takes neither lock (a terminal program, ModemManager)
    // would split the bytes with us.
    if (isTty) {
        if (std::string holder = TakeUucpLock(path, lock.Path()); !holder.empty()) {
            fd.Close();
            return inUse(path, holder);
        }
        if (std::string holder = DeviceHolder(path); !holder.empty()) {
            fd.Close();
            lock.Release();
            return inUse(path, holder);
        }
    }
    if (isTty && ioctl(fd.Get(), TIOCEXCL) != 0) return fail(SystemReason(errno));
    auto port = std::make_unique<SerialPosix>(fd.Get(), isTty, path, lock.Path());
    fd.Forget();
    lock.Forget();
    return port;
}
