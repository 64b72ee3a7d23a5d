#pragma once
// A receive kept on disk as it comes, so that a crash, a power cut or a closed
// window does not lose the dump: each chunk is appended as one record (its
// length, a CRC-32 and the bytes), so a write torn by a power cut costs that
// record only. The file lives until the receive is saved or discarded.
//
// While a program holds a recovery file (writing it, or having restored it),
// no other program takes it: on POSIX an flock on the open file, on Windows a
// handle that shares reading only. A file left by a program that ended
// without a save is free, and TakePendingReceives finds it.
//
// File names are bytes, as for OutputFile (UTF-8 on Windows).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "FileHandle.h"

class RecoveryFile {
  public:
    // Starts a recovery file in `folder` (made if missing) for a receive
    // started at `started` (seconds since 1970, UTC). Throws FileError.
    static std::unique_ptr<RecoveryFile> Create(const std::string& folder, std::int64_t started);

    // Closes the file and keeps it (a later start offers it back).
    ~RecoveryFile();
    RecoveryFile(const RecoveryFile&) = delete;
    RecoveryFile& operator=(const RecoveryFile&) = delete;

    // Appends `bytes` as one record, handed to the system at once (a killed
    // program loses none of it). Safe beside the syncing thread. Throws FileError.
    void Append(std::string_view bytes);
    // Puts what was appended on the disk. Throws FileError; once a sync has
    // failed, every later Sync and Finish throws that failure again.
    void Sync();
    // Syncs every `interval` on a thread of its own while anything appended
    // is not yet on the disk, until Finish(). A failure there is thrown by Finish().
    void SyncEvery(std::chrono::milliseconds interval);
    // Stops the syncing thread and syncs once more. Throws FileError, as Sync.
    void Finish();
    // Deletes the file: the receive was saved or discarded.
    void Remove();

    // The bytes of the receive, up to the first record torn or spoilt.
    std::string ReadBytes() const;

    const std::string& Path() const { return m_path; }
    std::int64_t Started() const { return m_started; }
    // The bytes the file holds for the receive.
    std::uint64_t Size() const;

  private:
    friend std::vector<std::unique_ptr<RecoveryFile>> TakePendingReceives(const std::string&);
    RecoveryFile(std::string path, FileHandle file, std::int64_t started, std::uint64_t size);
    // Takes over a left file: nullptr when a running program holds it, or it
    // is no recovery file. An empty or torn-before-its-first-record one is removed.
    static std::unique_ptr<RecoveryFile> Take(const std::string& path);
    void StopSyncing();
    void SyncLoop(std::chrono::milliseconds interval);

    std::string m_path;
    FileHandle m_file;
    std::int64_t m_started;
    std::uint64_t m_size;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_unsynced = false;
    bool m_stopSyncing = false;
    std::optional<std::string> m_syncFailure;
    std::thread m_syncer;
};

// The recovery files in `folder` that no running program holds, each taken
// over by the caller, oldest first. A missing folder holds none.
std::vector<std::unique_ptr<RecoveryFile>> TakePendingReceives(const std::string& folder);

// "A receive of 6,462 bytes from 15 Dec 14:02 was not saved. Restore it?",
// the time in the local time zone.
std::string RestoreQuestion(std::uint64_t bytes, std::int64_t started);
// "Discard the receive of 6,462 bytes from 15 Dec 14:02? It cannot be restored
// afterwards.", asked before the file is deleted.
std::string DiscardQuestion(std::uint64_t bytes, std::int64_t started);

// The layout of a recovery file, for the tests: the header, then records.
namespace recovery_format {
inline constexpr std::string_view kMagic = "QRVRECV1";  // then the start time, 8 bytes LE
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kRecordHead = 8;  // length, CRC-32 of the bytes, 4 bytes LE each
inline constexpr std::string_view kPrefix = "receive-";
inline constexpr std::string_view kSuffix = ".rcv";
std::string Header(std::int64_t started);
std::string Record(std::string_view bytes);
// The bytes of the records of `file` (header included) up to the first torn
// or spoilt one; nullopt when the file is not a recovery file (a header torn
// as the file was made gives none).
std::optional<std::string> RecordsOf(std::string_view file, std::int64_t* started = nullptr);
}  // namespace recovery_format
