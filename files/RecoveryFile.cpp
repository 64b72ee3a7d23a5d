// The recovery file's records, its syncing thread and the restore question,
// the same on every system; what it asks of the system goes through
// FileHandle.

#include "RecoveryFile.h"

#include <algorithm>
#include <array>
#include <random>

#include "FileHandle.h"

namespace {

// Turns a receive into checksummed records on disk and reads them back, and words the questions
// about restoring them. Create and Take give an object holding an open file; Append frames each
// chunk with Record, and ReadBytes and Take decode the whole file with RecordsOf. The object's
// flags, size and first sync failure are shared with the syncing thread under m_mutex, while the
// slow flush itself runs with the mutex released. Finish joins that thread before its own Sync,
// and Remove joins it before the file goes. TakePendingReceives picks files out of a folder by
// name and hands each to Take.
std::uint32_t Crc32(std::string_view bytes) {
    // Built on the first call only; the language makes this initialization safe when several
    // threads arrive at once.
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char b : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(b)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void PutLe(std::string& out, std::uint64_t value, int size) {
    // Lowest byte first: 6462 is 0x193E, so with size 4 the bytes are 3E 19 00 00.
    for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The reverse of PutLe, starting from the highest byte. Nothing is checked here: the caller must
// know that `at + size` lies within `in`. The cast to unsigned char keeps bytes of 0x80 and up
// from being sign-extended into the rest of the value.
std::uint64_t GetLe(std::string_view in, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
    return value;
}

// "6,462".
std::string Grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    // Goes from the right, so an inserted comma never shifts the positions still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

bool IsRecoveryName(const std::string& name) {
    using namespace recovery_format;
    // Strictly greater, so something must stand between prefix and suffix: "receive-.rcv" is
    // refused.
    return name.size() > kPrefix.size() + kSuffix.size() &&
           name.compare(0, kPrefix.size(), kPrefix) == 0 &&
           name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

}  // namespace

namespace recovery_format {

std::string Header(std::int64_t started) {
    std::string header(kMagic);
    PutLe(header, static_cast<std::uint64_t>(started), 8);
    return header;
}

std::string Record(std::string_view bytes) {
    std::string record;
    record.reserve(kRecordHead + bytes.size());
    PutLe(record, bytes.size(), 4);
    PutLe(record, Crc32(bytes), 4);
    record.append(bytes);
    return record;
}

std::optional<std::string> RecordsOf(std::string_view file, std::int64_t* started) {
    // Compares only as much of the magic as the file has, so a file cut off at "QRV", or an empty
    // one, still counts as a recovery file without records, while other content gives nullopt.
    const std::size_t magicPart = std::min(file.size(), kMagic.size());
    if (file.substr(0, magicPart) != kMagic.substr(0, magicPart)) return std::nullopt;
    // Torn as it was made: it holds nothing.
    if (file.size() < kHeaderSize) return std::string();
    if (started) *started = static_cast<std::int64_t>(GetLe(file, kMagic.size(), 8));
    std::string bytes;
    std::size_t at = kHeaderSize;
    // `at` never passes the end of the file, so the unsigned subtractions here and in the length
    // check cannot wrap. A record of "abc" takes 8 + 3 bytes and moves `at` from 16 to 27.
    while (file.size() - at >= kRecordHead) {
        const std::uint64_t size = GetLe(file, at, 4);
        const auto crc = static_cast<std::uint32_t>(GetLe(file, at + 4, 4));
        // A zero length has to stop the loop by itself: the CRC-32 of no bytes is 0, so a tail of
        // zero bytes would otherwise pass as a run of good empty records.
        if (size == 0 || size > file.size() - at - kRecordHead) break;
        const std::string_view record = file.substr(at + kRecordHead, size);
        // Ends the reading instead of skipping the record: with a spoilt head the length cannot be
        // relied on to find the next one.
        if (Crc32(record) != crc) break;
        bytes.append(record);
        at += kRecordHead + size;
    }
    return bytes;
}

}  // namespace recovery_format

RecoveryFile::RecoveryFile(std::string path, FileHandle file, std::int64_t started,
                           std::uint64_t size)
    : m_path(std::move(path)), m_file(std::move(file)), m_started(started), m_size(size) {}

namespace {

// 16 hex digits. Programs in containers of their own may have the same pid
// and start a receive in the same second: the name must still differ.
std::string RandomPart() {
    static std::mutex mutex;
    static std::mt19937_64 random = [] {
        std::random_device device;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        std::seed_seq seed{device(),
                           device(),
                           device(),
                           device(),
                           static_cast<unsigned>(now),
                           static_cast<unsigned>(now >> 32),
                           static_cast<unsigned>(ProcessId())};
        return std::mt19937_64(seed);
    }();
    std::uint64_t value = 0;
    {
        // Each draw changes the engine's state, so threads creating files at once must take turns.
        std::lock_guard<std::mutex> lock(mutex);
        value = random();
    }
    std::string digits(16, '0');
    // Fills from the last digit, four bits at a time, and leaves leading zeros in place: 0x2f
    // gives fourteen zeros and then "2f".
    for (int i = 15; i >= 0; --i, value >>= 4)
        digits[static_cast<std::size_t>(i)] = "0123456789abcdef"[value & 15];
    return digits;
}

}  // namespace

std::unique_ptr<RecoveryFile> RecoveryFile::Create(const std::string& folder,
                                                   std::int64_t started) {
    // Each round draws a new random part, so a taken name is not tried again on purpose. The limit
    // is tested after the attempt, which makes 101 tries before the error.
    for (int attempt = 0;; ++attempt) {
        const std::string name = std::string(recovery_format::kPrefix) + std::to_string(started) +
                                 "-" + std::to_string(ProcessId()) + "-" + RandomPart() +
                                 std::string(recovery_format::kSuffix);
        std::string path;
        FileHandle file =
            FileHandle::CreateHeld(folder, name, recovery_format::Header(started), path);
        if (file.isOpen())
            return std::unique_ptr<RecoveryFile>(
                new RecoveryFile(path, std::move(file), started, 0));
        if (attempt == 100)
            throw FileError("Cannot create file \"" + path + "\": every name tried is taken");
    }
}

std::unique_ptr<RecoveryFile> RecoveryFile::Take(const std::string& path) {
    FileHandle file = FileHandle::TakeIfFree(path);
    if (!file.isOpen()) return nullptr;
    std::int64_t started = 0;
    std::optional<std::string> bytes;
    try {
        bytes = recovery_format::RecordsOf(file.ReadAll(path), &started);
    } catch (const FileError&) {
        return nullptr;
    }
    // Another kind of file that merely has a fitting name is left untouched.
    if (!bytes) return nullptr;
    // No whole record means nothing to offer. A failed delete is ignored, as the file would only
    // be met and judged empty again at the next search.
    if (bytes->empty()) {
        try {
            file.Delete(path);
        } catch (const FileError&) {
        }
        return nullptr;
    }
    return std::unique_ptr<RecoveryFile>(
        new RecoveryFile(path, std::move(file), started, bytes->size()));
}

// The thread must be joined before the members go: it uses them, and destroying a joinable
// std::thread ends the program. A sync failure is not reported from here, so call Finish first
// where it matters.
RecoveryFile::~RecoveryFile() { StopSyncing(); }

void RecoveryFile::Append(std::string_view bytes) {
    // An empty record would make RecordsOf stop there and hide every record after it.
    if (bytes.empty()) return;
    // Framed before the lock is taken, so the checksum of a large chunk does not hold up the
    // syncing thread.
    const std::string record = recovery_format::Record(bytes);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.isOpen()) throw FileError("Cannot write file \"" + m_path + "\": it is closed");
    m_file.WriteAll(record, m_path);
    // Counts the receive's bytes without the record head: a chunk of 100 adds 100 here and 108 to
    // the file. Size and flag stay as they were when the write throws.
    m_size += bytes.size();
    m_unsynced = true;
}

void RecoveryFile::Sync() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // After a failed sync the system may call later ones good although
        // what the failed one held never reached the disk.
        if (m_syncFailure) throw FileError(*m_syncFailure);
        if (!m_unsynced || !m_file.isOpen()) return;
        // Cleared before the flush, not after: an Append during the flush sets it again, and
        // clearing it afterwards would lose that mark.
        m_unsynced = false;
    }
    try {
        m_file.Sync(m_path);
    } catch (const FileError& e) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_syncFailure) m_syncFailure = e.what();
        throw;
    }
}

void RecoveryFile::SyncLoop(std::chrono::milliseconds interval) {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopSyncing) {
        // Returns after the interval, or at once when StopSyncing sets the flag. The rest of the
        // round still runs then, so bytes waiting at that moment get a last sync.
        m_wake.wait_for(lock, interval, [&] { return m_stopSyncing; });
        // After a failure Sync and Finish report it; syncing on is of no use.
        if (!m_unsynced || m_syncFailure) continue;
        m_unsynced = false;
        // Appends go on meanwhile; the system takes a sync beside a write.
        lock.unlock();
        try {
            m_file.Sync(m_path);
        } catch (const FileError& e) {
            // Locked again before the failure is stored, and because the loop condition reads the
            // stop flag under the mutex.
            lock.lock();
            m_syncFailure = e.what();
            continue;
        }
        lock.lock();
    }
}

void RecoveryFile::SyncEvery(std::chrono::milliseconds interval) {
    // Assigning to a std::thread that is still joinable would end the program, so an earlier
    // syncer is joined first.
    StopSyncing();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Reset before the thread starts, or its loop would end at once.
    m_stopSyncing = false;
    m_syncer = std::thread([this, interval] { SyncLoop(interval); });
}

void RecoveryFile::StopSyncing() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so the change cannot fall between the thread's check of the flag
        // and its wait, where the wake-up would be lost.
        m_stopSyncing = true;
    }
    m_wake.notify_all();
    // Joined with the mutex released, since the thread needs it to leave its loop. Without a
    // running thread this does nothing, so repeated calls are fine.
    if (m_syncer.joinable()) m_syncer.join();
}

void RecoveryFile::Finish() {
    // Comes first because a flush under way has already cleared m_unsynced: Sync would return
    // before that flush's result was known.
    StopSyncing();
    Sync();
}

void RecoveryFile::Remove() {
    StopSyncing();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.isOpen()) return;
    // Moved out before the delete, so the object gives up the file even when Delete throws.
    FileHandle file = std::move(m_file);
    file.Delete(m_path);
}

std::string RecoveryFile::ReadBytes() const {
    // Keeps Append out, so no half-written record of this object is read.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file.isOpen()) return {};
    return recovery_format::RecordsOf(m_file.ReadAll(m_path)).value_or(std::string());
}

std::uint64_t RecoveryFile::Size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_size;
}

std::vector<std::unique_ptr<RecoveryFile>> TakePendingReceives(const std::string& folder) {
    std::vector<std::string> names = FolderNames(folder);
    // Fixes the order of files with equal start times, which the stable sort below then keeps.
    // Names alone do not give the age: as text, "receive-1000" comes before "receive-999".
    std::sort(names.begin(), names.end());
    std::vector<std::unique_ptr<RecoveryFile>> taken;
    for (const std::string& name : names) {
        if (!IsRecoveryName(name)) continue;
        if (auto file = RecoveryFile::Take(JoinPath(folder, name)))
            taken.push_back(std::move(file));
    }
    std::stable_sort(taken.begin(), taken.end(),
                     [](const auto& a, const auto& b) { return a->Started() < b->Started(); });
    return taken;
}

namespace {

// "receive of 6,462 bytes from 15 Dec 14:02", the time in the local time zone.
std::string ReceiveOf(std::uint64_t bytes, std::int64_t started) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm local = LocalTime(started);
    // For 0 to 99 only: 5 gives "05".
    const auto twoDigits = [](int value) {
        return std::string(1, static_cast<char>('0' + value / 10)) +
               static_cast<char>('0' + value % 10);
    };
    return "receive of " + Grouped(bytes) + (bytes == 1 ? " byte" : " bytes") + " from " +
           std::to_string(local.tm_mday) + " " + kMonths[std::clamp(local.tm_mon, 0, 11)] + " " +
           twoDigits(local.tm_hour) + ":" + twoDigits(local.tm_min);
}

}  // namespace

std::string RestoreQuestion(std::uint64_t bytes, std::int64_t started) {
    return "A " + ReceiveOf(bytes, started) + " was not saved. Restore it?";
}

std::string DiscardQuestion(std::uint64_t bytes, std::int64_t started) {
    return "Discard the " + ReceiveOf(bytes, started) + "? It cannot be restored afterwards.";
}
