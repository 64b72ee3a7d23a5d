// SerialPort on Windows: the Win32 comm calls on a handle opened for
// overlapped I/O, so that every wait is cut into slices in which the cancel
// flag is seen. A read looks at the driver's queue, takes what it holds and
// times the silence itself, so that it tells of bytes as they come and no
// total time-out can end it early; the write time-out is the port's.

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "SerialPort.h"
#include "SerialReadLoop.h"
#include "TextWin32.h"

namespace {

// Waits are cut into slices this long so that a cancel flag is seen soon.
constexpr DWORD kCancelSliceMs = 50;
// How often a read looks at the driver's queue for bytes.
constexpr DWORD kQueuePollMs = 10;
// The driver's queues asked for at open.
constexpr DWORD kQueueSize = 4096;

using Clock = std::chrono::steady_clock;

bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// The errors with which a read or write ends when a USB adapter is pulled
// out or the driver has dropped the device.
bool DeviceGone(DWORD error) {
    switch (error) {
        case ERROR_DEVICE_REMOVED:
        case ERROR_DEVICE_NOT_CONNECTED:
        case ERROR_BAD_COMMAND:
        case ERROR_GEN_FAILURE:
        case ERROR_NOT_READY:
        case ERROR_FILE_NOT_FOUND:
        case ERROR_ACCESS_DENIED:
        case ERROR_INVALID_HANDLE:
        case ERROR_BROKEN_PIPE:
        case ERROR_HANDLE_EOF:
            return true;
        default:
            return false;
    }
}

class SerialWin32 final : public SerialPort {
  public:
    SerialWin32(HANDLE handle, bool isComm) : m_handle(handle), m_isComm(isComm) {
        m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (m_isComm) {
            // Errors another program left on the port are not ours.
            DWORD errors = 0;
            ClearCommError(m_handle, &errors, nullptr);
        }
    }
    ~SerialWin32() override { Close(); }

    bool IsSerialDevice() const override { return m_isComm; }

    bool GetLineSettings(SerialLineSettings& s) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!m_isComm || !GetCommState(m_handle, &dcb)) return false;
        s = FromDcb(dcb);
        return true;
    }

    // Every field of the port's record is written: whatever another program
    // left (DSR sensitivity with a three-wire cable, abort on error, a total
    // time-out) would otherwise end or stop the link without a word.
    bool SetLineSettings(const SerialLineSettings& s) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!m_isComm || !GetCommState(m_handle, &dcb)) return false;
        dcb.BaudRate = s.BaudRate;
        dcb.ByteSize = s.ByteSize;
        dcb.StopBits = s.StopBits == 2 ? TWOSTOPBITS : s.StopBits == 1 ? ONE5STOPBITS : ONESTOPBIT;
        dcb.Parity = !s.ParityEnabled    ? NOPARITY
                     : s.ParityMarkSpace ? (s.ParityOdd ? MARKPARITY : SPACEPARITY)
                     : s.ParityOdd       ? ODDPARITY
                                         : EVENPARITY;
        // Parity is not checked: a byte with an error comes as it came, and
        // ClearCommError still tells of it.
        dcb.fParity = FALSE;
        dcb.fBinary = TRUE;  // Windows supports no other mode
        dcb.fOutxCtsFlow = s.RtsCtsFlow ? TRUE : FALSE;
        dcb.fRtsControl = s.RtsCtsFlow ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fTXContinueOnXoff = TRUE;
        dcb.fOutX = s.XonXoffOut ? TRUE : FALSE;
        dcb.fInX = s.XonXoffIn ? TRUE : FALSE;
        dcb.fErrorChar = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        dcb.XonLim = kQueueSize / 4;
        dcb.XoffLim = kQueueSize / 4;
        return SetCommState(m_handle, &dcb) != 0;
    }

    bool GetTimeouts(SerialTimeouts& timeouts) override {
        if (!m_isComm) return false;
        timeouts = m_timeouts;
        return true;
    }

    // The reads take what the driver's queue holds and time the line here, as
    // the POSIX port does; the port's own read time-outs say "return at once".
    // The write time-outs go to the port.
    bool SetTimeouts(const SerialTimeouts& timeouts) override {
        if (!m_isComm) return false;
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = MAXDWORD;
        t.ReadTotalTimeoutMultiplier = 0;
        t.ReadTotalTimeoutConstant = 0;
        t.WriteTotalTimeoutMultiplier = timeouts.WriteTotalTimeoutMultiplier;
        t.WriteTotalTimeoutConstant = timeouts.WriteTotalTimeoutConstant;
        if (!SetCommTimeouts(m_handle, &t)) return false;
        m_timeouts = timeouts;
        m_timeoutsSet = true;
        return true;
    }

    bool GetLineErrors(SerialLineErrors& errors) override {
        if (!m_isComm || m_handle == INVALID_HANDLE_VALUE) return false;
        COMSTAT status{};
        DWORD error = 0;
        PollPort(status, error);
        errors = m_errors;
        return true;
    }

    SerialTransfer Read(char* buffer, std::size_t size, const std::atomic<bool>* cancel) override {
        return ReadWithArrivals(buffer, size, cancel, {});
    }

    SerialTransfer ReadWithArrivals(char* buffer, std::size_t size, const std::atomic<bool>* cancel,
                                    const ReadArrivals& arrived) override {
        SerialTransfer r;
        if (m_handle == INVALID_HANDLE_VALUE)
            return Broke(r, SerialEnd::Failed, "the port is closed");
        if (!m_isComm) return ReadFromFile(buffer, size, cancel);
        if (!m_timeoutsSet) SetTimeouts(m_timeouts);
        return ReadSerialTimed(buffer, size, m_timeouts, cancel, arrived,
                               [this, cancel](char* into, std::size_t room, int waitMs) {
                                   return ReadStep(into, room, waitMs, cancel);
                               });
    }

    // Reads the bytes in the driver's queue; where there are none, waits a
    // little (the queue is looked at, not waited on).
    SerialStep ReadStep(char* into, std::size_t room, int waitMs, const std::atomic<bool>* cancel) {
        COMSTAT status{};
        DWORD error = 0;
        if (!PollPort(status, error))
            return {0, DeviceGone(error) ? SerialEnd::Gone : SerialEnd::Failed, Reason(error)};
        if (status.cbInQue > 0) {
            // Bytes in the queue: a read of them returns at once.
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(status.cbInQue, room));
            DWORD got = 0;
            const Outcome outcome = Transfer(false, into, want, cancel, got, error);
            if (outcome == Outcome::Cancelled) return {got, SerialEnd::Cancelled, {}};
            if (outcome == Outcome::Failed)
                return {got, DeviceGone(error) ? SerialEnd::Gone : SerialEnd::Failed,
                        Reason(error)};
            if (got > 0) return {got, SerialEnd::Done, {}};
        }
        Sleep(std::min<DWORD>(kQueuePollMs, static_cast<DWORD>(std::max(waitMs, 1))));
        return {};
    }

    SerialTransfer Write(const char* bytes, std::size_t count,
                         const std::atomic<bool>* cancel) override {
        SerialTransfer r;
        if (m_handle == INVALID_HANDLE_VALUE)
            return Broke(r, SerialEnd::Failed, "the port is closed");
        if (m_isComm && !m_timeoutsSet) SetTimeouts(m_timeouts);
        while (r.count < count) {
            if (Cancelled(cancel)) {
                r.end = SerialEnd::Cancelled;
                return r;
            }
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - r.count, 1u << 30));
            DWORD put = 0;
            DWORD error = 0;
            const Outcome outcome =
                Transfer(true, const_cast<char*>(bytes + r.count), want, cancel, put, error);
            r.count += put;
            if (outcome == Outcome::Cancelled) {
                r.end = SerialEnd::Cancelled;
                return r;
            }
            if (outcome == Outcome::Failed)
                return Broke(r, DeviceGone(error) ? SerialEnd::Gone : SerialEnd::Failed,
                             Reason(error));
            // A comm port's write ends short only when its write time-out ran out.
            if (put < want && m_isComm)
                return Broke(r, SerialEnd::Stalled, "the line did not take the data in time");
            if (put == 0) return Broke(r, SerialEnd::Failed, Reason(ERROR_WRITE_FAULT));
        }
        r.end = SerialEnd::Done;
        return r;
    }

    // The queue is looked at, not waited on with FlushFileBuffers, which
    // could wait for ever on a line held back and sees no cancel.
    SerialTransfer Drain(const std::atomic<bool>* cancel) override {
        SerialTransfer r;
        if (m_handle == INVALID_HANDLE_VALUE)
            return Broke(r, SerialEnd::Failed, "the port is closed");
        if (!m_isComm) return r;
        const auto limit = std::chrono::milliseconds(m_timeouts.WriteTotalTimeoutConstant);
        COMSTAT status{};
        DWORD error = 0;
        if (!PollPort(status, error))
            return Broke(r, DeviceGone(error) ? SerialEnd::Gone : SerialEnd::Failed, Reason(error));
        DWORD waiting = status.cbOutQue;
        Clock::time_point lastLeft = Clock::now();
        while (waiting > 0) {
            if (Cancelled(cancel)) {
                r.end = SerialEnd::Cancelled;
                return r;
            }
            if (m_timeouts.WriteTotalTimeoutConstant != 0 && Clock::now() - lastLeft >= limit)
                return Broke(r, SerialEnd::Stalled, "the line did not take the data in time");
            Sleep(kQueuePollMs);
            if (!PollPort(status, error))
                return Broke(r, DeviceGone(error) ? SerialEnd::Gone : SerialEnd::Failed,
                             Reason(error));
            if (status.cbOutQue < waiting) lastLeft = Clock::now();
            waiting = status.cbOutQue;
        }
        return r;
    }

    std::size_t DiscardOutput() override {
        if (m_handle == INVALID_HANDLE_VALUE || !m_isComm) return 0;
        COMSTAT status{};
        DWORD error = 0;
        const DWORD waiting = PollPort(status, error) ? status.cbOutQue : 0;
        PurgeComm(m_handle, PURGE_TXABORT | PURGE_TXCLEAR);
        return waiting;
    }

    void Close() override {
        if (m_handle != INVALID_HANDLE_VALUE) {
            CancelIoEx(m_handle, nullptr);
            CloseHandle(m_handle);
            m_handle = INVALID_HANDLE_VALUE;
        }
        if (m_event != nullptr) {
            CloseHandle(m_event);
            m_event = nullptr;
        }
    }

  private:
    enum class Outcome { Completed, Cancelled, Failed };

    static SerialLineSettings FromDcb(const DCB& dcb) {
        SerialLineSettings s;
        s.BaudRate = dcb.BaudRate;
        s.ByteSize = dcb.ByteSize;
        s.StopBits = dcb.StopBits == TWOSTOPBITS ? 2 : dcb.StopBits == ONE5STOPBITS ? 1 : 0;
        s.ParityEnabled = dcb.Parity != NOPARITY;
        s.ParityOdd = dcb.Parity == ODDPARITY || dcb.Parity == MARKPARITY;
        s.ParityMarkSpace = dcb.Parity == MARKPARITY || dcb.Parity == SPACEPARITY;
        s.RtsCtsFlow = dcb.fOutxCtsFlow != 0;
        s.XonXoffOut = dcb.fOutX != 0;
        s.XonXoffIn = dcb.fInX != 0;
        return s;
    }

    static SerialTransfer Broke(SerialTransfer r, SerialEnd end, std::string reason) {
        r.end = end;
        r.reason = std::move(reason);
        return r;
    }

    static std::string Reason(DWORD error) {
        if (DeviceGone(error)) return std::string(kDeviceGone) + " (" + SystemMessage(error) + ")";
        return SystemMessage(error);
    }

    // One overlapped ReadFile or WriteFile, waited for in slices. On a file
    // (no comm port) the position is kept here, as overlapped handles have none.
    Outcome Transfer(bool write, char* data, DWORD size, const std::atomic<bool>* cancel,
                     DWORD& done, DWORD& error) {
        OVERLAPPED ov{};
        ov.hEvent = m_event;
        ov.Offset = static_cast<DWORD>(m_filePosition);
        ov.OffsetHigh = static_cast<DWORD>(m_filePosition >> 32);
        ResetEvent(m_event);
        done = 0;
        const BOOL started = write ? WriteFile(m_handle, data, size, nullptr, &ov)
                                   : ReadFile(m_handle, data, size, nullptr, &ov);
        if (!started && GetLastError() != ERROR_IO_PENDING) {
            error = GetLastError();
            if (!write && error == ERROR_HANDLE_EOF && !m_isComm) return Outcome::Completed;
            return Outcome::Failed;
        }
        bool cancelled = false;
        while (WaitForSingleObject(m_event, kCancelSliceMs) == WAIT_TIMEOUT) {
            if (Cancelled(cancel)) {
                CancelIoEx(m_handle, &ov);
                cancelled = true;
                break;
            }
        }
        // Also after a cancel: the bytes moved so far are counted, and the
        // OVERLAPPED record must outlive the operation.
        const BOOL ok = GetOverlappedResult(m_handle, &ov, &done, TRUE);
        if (!m_isComm) m_filePosition += done;
        if (ok) return Outcome::Completed;
        error = GetLastError();
        if (error == ERROR_OPERATION_ABORTED && cancelled) return Outcome::Cancelled;
        if (!write && error == ERROR_HANDLE_EOF && !m_isComm) return Outcome::Completed;
        return Outcome::Failed;
    }

    // A file read in place of a port: as much as the buffer holds, so that a
    // dump saved earlier is replayed in the same chunks.
    SerialTransfer ReadFromFile(char* buffer, std::size_t size, const std::atomic<bool>* cancel) {
        SerialTransfer r;
        while (r.count < size) {
            const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size - r.count, 1u << 30));
            DWORD got = 0;
            DWORD error = 0;
            const Outcome outcome = Transfer(false, buffer + r.count, want, cancel, got, error);
            r.count += got;
            if (outcome == Outcome::Cancelled) {
                r.end = SerialEnd::Cancelled;
                return r;
            }
            if (outcome == Outcome::Failed) return Broke(r, SerialEnd::Failed, Reason(error));
            if (got == 0) {
                r.end = SerialEnd::EndOfFile;
                return r;
            }
        }
        r.end = SerialEnd::Done;
        return r;
    }

    // The queue's state and the errors since the last look, added to the
    // counts. Windows tells whether an error came, not how many bytes had it:
    // each look that finds one counts one.
    bool PollPort(COMSTAT& status, DWORD& error) {
        DWORD flags = 0;
        if (!ClearCommError(m_handle, &flags, &status)) {
            error = GetLastError();
            return false;
        }
        if (flags & CE_FRAME) ++m_errors.Framing;
        if (flags & CE_RXPARITY) ++m_errors.Parity;
        if (flags & (CE_OVERRUN | CE_RXOVER)) ++m_errors.Overrun;
        if (flags & CE_BREAK) ++m_errors.Breaks;
        return true;
    }

    HANDLE m_handle;
    HANDLE m_event = nullptr;
    bool m_isComm;
    SerialTimeouts m_timeouts;
    bool m_timeoutsSet = false;
    SerialLineErrors m_errors;
    std::uint64_t m_filePosition = 0;
};

}  // namespace

std::string SerialDevicePath(const std::string& name) {
    if (name.rfind("\\\\.\\", 0) == 0) return name;
    // "COM10" and above open only through the device namespace; "COM1:" is
    // the port box's way of writing COM1.
    if (const auto number = ComPortNumber(name)) return "\\\\.\\COM" + std::to_string(*number);
    return name;
}

std::unique_ptr<SerialPort> OpenSerialPort(const std::string& name, SerialOpenFailure* failure) {
    auto fail = [failure](std::string why) -> std::unique_ptr<SerialPort> {
        if (failure) failure->reason = std::move(why);
        return nullptr;
    };
    if (std::string problem = PortNameProblem(name); !problem.empty()) return fail(problem);

    const std::string path = SerialDevicePath(name);
    // Share mode 0: no other program may open the port while we hold it.
    HANDLE handle =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const bool isPort = path.rfind("\\\\.\\COM", 0) == 0;
        // A port another program has open is refused as access denied.
        if (error == ERROR_SHARING_VIOLATION || (isPort && error == ERROR_ACCESS_DENIED))
            return fail(kHeldByAnotherProgram);
        return fail(SystemMessage(error));
    }
    // Closed on every way out until the port takes it, a throw included.
    struct HandleGuard {
        HANDLE handle;
        ~HandleGuard() {
            if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        }
    } guard{handle};
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    const bool isComm = GetFileType(handle) == FILE_TYPE_CHAR && GetCommState(handle, &dcb);
    if (isComm) SetupComm(handle, kQueueSize, kQueueSize);
    auto port = std::make_unique<SerialWin32>(handle, isComm);
    guard.handle = INVALID_HANDLE_VALUE;
    return port;
}
