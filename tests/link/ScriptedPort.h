#pragma once
// A serial port that plays a script instead of a line, for the receive and the
// transmission logic: what arrives and when the line falls silent, hangs up or
// fails, which write goes wrong, and where the operator cancels. Nothing waits:
// silence is a step of the script, not a time.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "SerialPort.h"

class ScriptedPort : public SerialPort {
  public:
    // `cancelFlag`: the flag the operator's Cancel sets; the Cancel steps set it.
    explicit ScriptedPort(std::atomic<bool>* cancelFlag = nullptr) : m_cancelFlag(cancelFlag) {}

    // ---- what comes in ----
    // `bytes` arrive, in pieces of `pieceSize` (0: all at once) with no pause.
    ScriptedPort& Arrive(const std::string& bytes, std::size_t pieceSize = 0) {
        const std::size_t step =
            pieceSize == 0 ? std::max<std::size_t>(bytes.size(), 1) : pieceSize;
        for (std::size_t at = 0; at < bytes.size(); at += step)
            m_script.push_back({Kind::Bytes, bytes.substr(at, step)});
        return *this;
    }
    // No byte for longer than the interval time-out.
    ScriptedPort& Silence() { return Push(Kind::Silence); }
    // The device goes; every read and write from here on finds it gone.
    ScriptedPort& HangUp() { return Push(Kind::HangUp); }
    // The next read fails with `reason`.
    ScriptedPort& FailRead(const std::string& reason) { return Push(Kind::Fail, reason); }
    // The operator presses Cancel while the port waits here.
    ScriptedPort& Cancel() { return Push(Kind::Cancel); }
    // The driver counts these line errors here; the bytes around them arrive
    // as scripted.
    ScriptedPort& LineErrors(const SerialLineErrors& errors) {
        m_script.push_back({Kind::Errors, {}, errors});
        return *this;
    }
    // A break on the line: the driver counts it and passes a NUL byte.
    ScriptedPort& Break() {
        SerialLineErrors one;
        one.Breaks = 1;
        LineErrors(one);
        return Arrive(std::string(1, '\0'));
    }
    // A pause shorter than the interval time-out but longer than a total read
    // time-out the port may have: a read ends here, short, when the port's
    // total time-outs are not both 0 (as Windows ends it), and goes on otherwise.
    ScriptedPort& TotalTimeOut() { return Push(Kind::TotalTimeOut); }
    // Without counters (a pseudo-terminal): GetLineErrors says it cannot tell.
    bool countsErrors = true;

    // ---- what goes out ----
    enum class WriteFault { None, Short, Stalled, HangUp, Failed, Cancel };
    // The write that would put the byte at `offset` on the line goes wrong.
    ScriptedPort& FailWriteAt(std::size_t offset, WriteFault fault) {
        m_writeFaultAt = offset;
        m_writeFault = fault;
        return *this;
    }

    // The line takes only the first `offset` bytes written; the rest wait in
    // the driver's queue, and a drain that finds them ends with `fault`:
    // Stalled (the write time-out), HangUp, or Cancel (the operator cancels
    // while it waits).
    ScriptedPort& LineTakesOnly(std::size_t offset, WriteFault fault) {
        m_lineTakes = offset;
        m_drainFault = fault;
        return *this;
    }

    // ---- what the logic did ----
    struct ReadCall {
        std::size_t asked;
        std::size_t count;
        SerialEnd end;
    };
    std::vector<ReadCall> reads;
    std::vector<std::size_t> arrivals;  // counts told during the reads, in order
    std::string written;
    std::size_t writeCalls = 0;
    int drains = 0;
    std::size_t discarded = 0;   // bytes written that DiscardOutput threw away
    SerialLineSettings lineSet;  // as the logic last wrote them
    bool lineWasSet = false;
    int closes = 0;
    // A read waited for a first byte with nothing to bound the wait: a real
    // port would hang there until the operator cancels.
    bool waitedForEver = false;

    std::vector<std::size_t> ReadCounts() const {
        std::vector<std::size_t> counts;
        for (const auto& r : reads) counts.push_back(r.count);
        return counts;
    }

    // The settings the port reports before the logic changes them.
    SerialLineSettings portLine{};
    SerialTimeouts timeouts{};
    // What the port takes of the line written. A driver that cannot do a
    // setting leaves it out and says nothing (`keepsOnly` changes what it
    // holds; a pseudo-terminal drops parity and 7 data bits), or refuses the
    // whole record for it and keeps what it had (`refusesLine`, as
    // SetCommState does). `tellsLine` false: the line cannot be read.
    std::function<void(SerialLineSettings&)> keepsOnly;
    bool refusesLine = false;
    bool tellsLine = true;

    bool IsSerialDevice() const override { return true; }
    bool GetLineSettings(SerialLineSettings& settings) override {
        if (!tellsLine) return false;
        settings = lineWasSet && !refusesLine ? lineSet : portLine;
        if (lineWasSet && keepsOnly) keepsOnly(settings);
        return true;
    }
    bool SetLineSettings(const SerialLineSettings& settings) override {
        lineSet = settings;
        lineWasSet = true;
        return !refusesLine;
    }
    bool GetTimeouts(SerialTimeouts& t) override {
        t = timeouts;
        return true;
    }
    bool SetTimeouts(const SerialTimeouts& t) override {
        timeouts = t;
        return true;
    }
    bool GetLineErrors(SerialLineErrors& errors) override {
        if (countsErrors) errors = m_errors;
        return countsErrors;
    }

    SerialTransfer Read(char* buffer, std::size_t size, const std::atomic<bool>* cancel) override {
        return ReadWithArrivals(buffer, size, cancel, {});
    }

    SerialTransfer ReadWithArrivals(char* buffer, std::size_t size, const std::atomic<bool>* cancel,
                                    const ReadArrivals& arrived) override {
        SerialTransfer r = Play(buffer, size, cancel, arrived);
        reads.push_back({size, r.count, r.end});
        return r;
    }

    SerialTransfer Write(const char* bytes, std::size_t count,
                         const std::atomic<bool>* cancel) override {
        ++writeCalls;
        SerialTransfer r;
        if (m_gone) return Ended(r, SerialEnd::Gone, "the device has gone");
        if (IsCancelled(cancel)) return Ended(r, SerialEnd::Cancelled, "");
        std::size_t take = count;
        if (m_writeFault != WriteFault::None && written.size() + count > m_writeFaultAt)
            take = m_writeFaultAt - written.size();
        written.append(bytes, take);
        r.count = take;
        if (take == count) return r;
        switch (m_writeFault) {
            case WriteFault::Short:  // taken fewer, said nothing: as WriteFile may
                return r;
            case WriteFault::Stalled:
                return Ended(r, SerialEnd::Stalled, "the line did not take the data in time");
            case WriteFault::HangUp:
                m_gone = true;
                return Ended(r, SerialEnd::Gone, "the device has gone");
            case WriteFault::Failed:
                return Ended(r, SerialEnd::Failed, "Input/output error");
            case WriteFault::Cancel:
                if (m_cancelFlag) *m_cancelFlag = true;
                return Ended(r, SerialEnd::Cancelled, "");
            case WriteFault::None:
                break;
        }
        return r;
    }

    SerialTransfer Drain(const std::atomic<bool>* cancel) override {
        ++drains;
        SerialTransfer r;
        if (m_gone) return Ended(r, SerialEnd::Gone, "the device has gone");
        if (IsCancelled(cancel)) return Ended(r, SerialEnd::Cancelled, "");
        if (Waiting() == 0) return r;
        switch (m_drainFault) {
            case WriteFault::HangUp:
                m_gone = true;
                return Ended(r, SerialEnd::Gone, "the device has gone");
            case WriteFault::Cancel:
                if (m_cancelFlag) *m_cancelFlag = true;
                return Ended(r, SerialEnd::Cancelled, "");
            default:
                return Ended(r, SerialEnd::Stalled, "the line did not take the data in time");
        }
    }
    std::size_t DiscardOutput() override {
        const std::size_t waiting = Waiting();
        discarded += waiting;
        m_lineTakes = written.size();
        return waiting;
    }

    void Close() override { ++closes; }

  private:
    enum class Kind { Bytes, Silence, HangUp, Fail, Cancel, Errors, TotalTimeOut };
    struct Step {
        Kind kind;
        std::string text;  // the bytes, or the failure's reason
        SerialLineErrors errors{};
    };

    ScriptedPort& Push(Kind kind, std::string text = {}) {
        m_script.push_back({kind, std::move(text)});
        return *this;
    }
    static bool IsCancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(); }
    // Written, and still in the driver's queue.
    std::size_t Waiting() const {
        return written.size() > m_lineTakes ? written.size() - m_lineTakes : 0;
    }
    static SerialTransfer Ended(SerialTransfer r, SerialEnd end, std::string reason) {
        r.end = end;
        r.reason = std::move(reason);
        return r;
    }

    // The read as a real port does it, with the script in place of the clock.
    SerialTransfer Play(char* buffer, std::size_t size, const std::atomic<bool>* cancel,
                        const ReadArrivals& arrived) {
        SerialTransfer r;
        for (;;) {
            if (r.count == size) return r;  // Done
            if (IsCancelled(cancel)) return Ended(r, SerialEnd::Cancelled, "");
            if (m_gone) return Ended(r, SerialEnd::Gone, "the device has gone");
            if (m_script.empty()) {
                // The line stays quiet from here on.
                if (r.count > 0 || timeouts.ReadFirstByteTimeout != 0)
                    return Ended(r, SerialEnd::Silence, "");
                waitedForEver = true;
                return Ended(r, SerialEnd::Failed, "waited for ever for a first byte");
            }
            Step& step = m_script.front();
            switch (step.kind) {
                case Kind::Bytes: {
                    const std::size_t take = std::min(size - r.count, step.text.size());
                    std::copy_n(step.text.data(), take, buffer + r.count);
                    r.count += take;
                    step.text.erase(0, take);
                    if (step.text.empty()) m_script.pop_front();
                    arrivals.push_back(r.count);
                    if (arrived) arrived(r.count);
                    break;
                }
                case Kind::Silence:
                    m_script.pop_front();
                    // After a byte the interval ends the read; before one, only
                    // a first-byte time-out does, and without it the wait goes
                    // on to whatever comes after the silence.
                    if (r.count > 0 || timeouts.ReadFirstByteTimeout != 0)
                        return Ended(r, SerialEnd::Silence, "");
                    break;
                case Kind::HangUp:
                    m_script.pop_front();
                    m_gone = true;
                    break;
                case Kind::Fail: {
                    std::string reason = step.text;
                    m_script.pop_front();
                    return Ended(r, SerialEnd::Failed, reason);
                }
                case Kind::Cancel:
                    m_script.pop_front();
                    if (m_cancelFlag) *m_cancelFlag = true;
                    break;
                case Kind::Errors:
                    m_errors.Framing += step.errors.Framing;
                    m_errors.Parity += step.errors.Parity;
                    m_errors.Overrun += step.errors.Overrun;
                    m_errors.Breaks += step.errors.Breaks;
                    m_script.pop_front();
                    break;
                case Kind::TotalTimeOut:
                    m_script.pop_front();
                    if (timeouts.ReadTotalTimeoutConstant != 0 ||
                        timeouts.ReadTotalTimeoutMultiplier != 0)
                        return Ended(r, SerialEnd::Silence, "");
                    break;
            }
        }
    }

    std::atomic<bool>* m_cancelFlag;
    std::deque<Step> m_script;
    SerialLineErrors m_errors;
    bool m_gone = false;
    std::size_t m_writeFaultAt = 0;
    WriteFault m_writeFault = WriteFault::None;
    std::size_t m_lineTakes = static_cast<std::size_t>(-1);
    WriteFault m_drainFault = WriteFault::Stalled;
};

// Another port with every read it gives logged, to see the reads of a real
// port the way the scripted one shows them.
class LoggedPort : public SerialPort {
  public:
    explicit LoggedPort(SerialPort& inner) : m_inner(inner) {}
    std::vector<ScriptedPort::ReadCall> reads;

    bool IsSerialDevice() const override { return m_inner.IsSerialDevice(); }
    bool GetLineSettings(SerialLineSettings& s) override { return m_inner.GetLineSettings(s); }
    bool SetLineSettings(const SerialLineSettings& s) override {
        return m_inner.SetLineSettings(s);
    }
    bool GetTimeouts(SerialTimeouts& t) override { return m_inner.GetTimeouts(t); }
    bool SetTimeouts(const SerialTimeouts& t) override { return m_inner.SetTimeouts(t); }
    bool GetLineErrors(SerialLineErrors& e) override { return m_inner.GetLineErrors(e); }
    SerialTransfer Read(char* buffer, std::size_t size, const std::atomic<bool>* cancel) override {
        return ReadWithArrivals(buffer, size, cancel, {});
    }
    SerialTransfer ReadWithArrivals(char* buffer, std::size_t size, const std::atomic<bool>* cancel,
                                    const ReadArrivals& arrived) override {
        const SerialTransfer r = m_inner.ReadWithArrivals(buffer, size, cancel, arrived);
        reads.push_back({size, r.count, r.end});
        return r;
    }
    SerialTransfer Write(const char* bytes, std::size_t count,
                         const std::atomic<bool>* cancel) override {
        return m_inner.Write(bytes, count, cancel);
    }
    void Close() override { m_inner.Close(); }

    std::vector<std::size_t> ReadCounts() const {
        std::vector<std::size_t> counts;
        for (const auto& r : reads) counts.push_back(r.count);
        return counts;
    }

  private:
    SerialPort& m_inner;
};
