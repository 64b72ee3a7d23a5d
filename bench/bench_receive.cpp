// The receive against a simulated instrument that sends as fast as the
// pseudo-terminal takes its bytes: ReceiveDump with a chunk sink that
// queues under a lock as the window's does. Reports bytes per second up to
// the last byte, the receiving thread's CPU time (getrusage), and checks that
// every byte came, in order (count and FNV-1a hash). The same with each chunk
// also appended to a recovery file, as the window keeps a receive.

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "InstrumentSim.h"
#include "RecoveryFile.h"
#include "SerialLink.h"

namespace {

std::uint64_t Fnv1a(std::uint64_t hash, std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    return hash;
}

constexpr std::uint64_t kFnvStart = 14695981039346656037ULL;

double ThreadCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void ReceiveFromSim(benchmark::State& state, bool keep) {
    // Not a whole number of 1000-byte reads: after a full last read the
    // receive would wait for a first byte that never comes.
    const std::size_t size = static_cast<std::size_t>(state.range(0)) * 1000 * 1000 - 7;
    std::string dump = bench::MakeSdrDump(size / 86 + 1);
    dump.resize(size);
    const std::uint64_t expectedHash = Fnv1a(kFnvStart, dump);
    double cpu = 0, toLastByte = 0;
    bool intact = true;
    for (auto _ : state) {
        InstrumentSim sim;
        std::thread player([&] {
            if (sim.WaitForSetUp()) sim.Play(dump);
        });
        std::mutex lock;
        std::string pending;
        std::uint64_t count = 0, hash = kFnvStart;
        std::chrono::steady_clock::time_point first{}, last{};
        const std::string folder =
            (std::filesystem::temp_directory_path() / "quorvane-bench-recovery").string();
        std::unique_ptr<RecoveryFile> recovery;
        if (keep) {
            recovery = RecoveryFile::Create(folder, 0);
            recovery->SyncEvery(std::chrono::seconds(1));
        }
        const double cpuBefore = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const LinkOutcome result =
            ReceiveDump({sim.PortPath(), 38400}, "1", [&](std::string_view chunk) {
                last = std::chrono::steady_clock::now();
                if (count == 0) first = last;
                count += chunk.size();
                hash = Fnv1a(hash, chunk);
                {
                    std::lock_guard<std::mutex> guard(lock);
                    pending.append(chunk);
                }
                if (recovery) recovery->Append(chunk);
            });
        cpu += ThreadCpuSeconds() - cpuBefore;
        player.join();
        if (recovery) {
            recovery->Finish();
            intact = intact && recovery->Size() == size;
            recovery->Remove();
        }
        const double seconds = std::chrono::duration<double>(last - start).count();
        toLastByte += seconds;
        state.SetIterationTime(seconds);
        intact = intact && result.Available() && count == size && hash == expectedHash &&
                 pending.size() == size;
        (void)first;
    }
    if (!intact) state.SkipWithError("bytes lost or changed");
    const double n = static_cast<double>(state.iterations());
    state.counters["MB_per_s"] = static_cast<double>(size) * n / toLastByte / 1e6;
    // CPU includes the one-second silence that ends the receive.
    state.counters["cpu_s"] = cpu / n;
    state.counters["intact"] = intact ? 1 : 0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
void BM_ReceiveFromSim(benchmark::State& state) { ReceiveFromSim(state, false); }
void BM_ReceiveKeepingFromSim(benchmark::State& state) { ReceiveFromSim(state, true); }

BENCHMARK(BM_ReceiveFromSim)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);
BENCHMARK(BM_ReceiveKeepingFromSim)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
