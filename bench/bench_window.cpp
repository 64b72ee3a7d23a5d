// The window receiving a large dump: the received text appended to Memo1 in
// 1000-byte chunks through ChunkAppender, the path the receive takes, with
// the event loop run after every append, on the offscreen platform. Each
// chunk is its own batch (a slow source: one read per progress tick), the
// most appends a dump can make. Reports the total time, the time per MB (flat
// when the time grows linearly with the size) and the longest the event loop
// was held by one batch (append and the events it caused).

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <string>

#include "BenchSupport.h"
#include "TextArea.h"
#include "UFTotalLink.h"
#include "UFmain.h"

namespace {

void BM_WindowAppend(benchmark::State& state) {
    const std::size_t megabytes = static_cast<std::size_t>(state.range(0));
    const std::size_t size = megabytes * 1000 * 1000;
    std::string dump = bench::MakeSdrDump(size / 86 + 1);
    dump.resize(size);
    double maxBatchMs = 0;
    for (auto _ : state) {
        TFQuorvane window;
        window.show();
        QPlainTextEdit& memo = *window.FTotalLink1->Memo1;
        // As the receive does: undo kept, the whole dump one step of it, and
        // the status line counting the lines as they come.
        ChunkAppender appender(memo);
        QApplication::processEvents();
        QElapsedTimer total, batch;
        total.start();
        for (std::size_t at = 0; at < size; at += 1000) {
            batch.start();
            appender.Append(std::string_view(dump).substr(at, 1000));
            QApplication::processEvents();
            maxBatchMs = std::max(maxBatchMs, static_cast<double>(batch.nsecsElapsed()) / 1e6);
        }
        state.SetIterationTime(static_cast<double>(total.nsecsElapsed()) / 1e9);
        if (memo.document()->characterCount() < 1000) state.SkipWithError("nothing appended");
    }
    state.counters["max_batch_ms"] = maxBatchMs;
    state.counters["MB"] = static_cast<double>(megabytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(BM_WindowAppend)
    ->Arg(10)
    ->Arg(20)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
