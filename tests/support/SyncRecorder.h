#pragma once
// A stand-in for the disk under the program's syncs (FileSync.h): it records
// every sync asked for, in order, and fails those a test names with the words
// the system would give, as a failing disk does.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FileSync.h"

class SyncRecorder : public file_sync::Watcher {
  public:
    using Kind = file_sync::Kind;
    SyncRecorder() { file_sync::SetWatcher(this); }
    ~SyncRecorder() override { file_sync::SetWatcher(nullptr); }
    SyncRecorder(const SyncRecorder&) = delete;
    SyncRecorder& operator=(const SyncRecorder&) = delete;

    // Fails the syncs of `kind` whose name ends in `nameEnd` with `reason`:
    // `times` of them, or every one from now on for -1.
    void Refuse(Kind kind, std::string nameEnd, std::string reason, int times = -1) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_refusals.push_back({kind, std::move(nameEnd), std::move(reason), times});
    }
    // Called at each sync, before it is made or refused.
    void OnSync(std::function<void(Kind, const std::string&)> probe) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_probe = std::move(probe);
    }
    // The names synced of `kind`, in order, refused ones included.
    std::vector<std::string> Synced(Kind kind) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::string> names;
        for (const auto& [seenKind, name] : m_seen)
            if (seenKind == kind) names.push_back(name);
        return names;
    }

    std::optional<std::string> Syncing(Kind kind, const std::string& name) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.emplace_back(kind, name);
        if (m_probe) m_probe(kind, name);
        for (Refusal& refusal : m_refusals) {
            if (refusal.kind != kind || refusal.times == 0 ||
                name.size() < refusal.nameEnd.size() ||
                name.compare(name.size() - refusal.nameEnd.size(), std::string::npos,
                             refusal.nameEnd) != 0)
                continue;
            if (refusal.times > 0) --refusal.times;
            return refusal.reason;
        }
        return std::nullopt;
    }

  private:
    struct Refusal {
        Kind kind;
        std::string nameEnd;
        std::string reason;
        int times;
    };
    mutable std::mutex m_mutex;
    std::vector<Refusal> m_refusals;
    std::vector<std::pair<Kind, std::string>> m_seen;
    std::function<void(Kind, const std::string&)> m_probe;
};
