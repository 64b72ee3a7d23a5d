// The file exports on large dumps, each against its floor (BenchSupport.h):
// the coordinate file of a million-line SDR dump and the DXF of 100,000
// points, both read from disk as the command-line tool reads them. The
// remaining benchmarks take the work apart, to see where the time goes.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FileCommands.h"
#include "InstrumentLine.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "TextLines.h"
#include "UDxf.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs `work` (reading `input`, writing `output`) against the floor of the
// same input and output size, alternating the two in every iteration. The
// iteration time is the work's; the counters give the medians and their ratio.
template <class Work>
void AgainstFloor(benchmark::State& state, const std::string& input, const std::string& output,
                  Work&& work) {
    work();  // the output's size, and a warm page cache for both
    const std::size_t size = bench::FileSize(output);
    const std::string floorOutput = output + ".floor";
    std::vector<double> works, floors;
    for (auto _ : state) {
        floors.push_back(bench::FloorSeconds(input, floorOutput, size));
        const auto start = std::chrono::steady_clock::now();
        work();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        works.push_back(seconds);
        state.SetIterationTime(seconds);
    }
    const double floorMs = Median(floors) * 1e3, workMs = Median(works) * 1e3;
    state.counters["floor_ms"] = floorMs;
    state.counters["work_ms"] = workMs;
    state.counters["ratio"] = workMs / floorMs;
    state.counters["out_MB"] = static_cast<double>(size) / 1e6;
    state.counters["in_MB"] = static_cast<double>(bench::FileSize(input)) / 1e6;
}

void BM_CoordFile1M(benchmark::State& state) {
    const std::string input = bench::DumpFile(1000000);
    const std::string output = bench::TheFolder().Path("coord.txt");
    AgainstFloor(state, input, output, [&] {
        const std::string text = ReadWholeFile(input);
        SaveCoordFile(output, text, InstrumentKind::Sokkia, '.');
    });
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_CoordFile1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

void BM_DxfFile100k(benchmark::State& state) {
    const std::string input = bench::DumpFile(100000);
    const std::string output = bench::TheFolder().Path("points.dxf");
    AgainstFloor(state, input, output, [&] {
        const std::string text = ReadWholeFile(input);
        SaveDxfFile(output, text, InstrumentKind::Sokkia, '.');
    });
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DxfFile100k)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

// The parts.
void BM_ReadDumpFromDisk(benchmark::State& state) {
    const std::string input = bench::DumpFile(1000000);
    for (auto _ : state) benchmark::DoNotOptimize(ReadWholeFile(input));
}
BENCHMARK(BM_ReadDumpFromDisk)->Unit(benchmark::kMillisecond);

void BM_ParseSdrLines(benchmark::State& state) {
    const std::string text = ReadWholeFile(bench::DumpFile(1000000));
    for (auto _ : state) {
        std::size_t points = 0;
        ForEachLine(text, [&](std::string_view line) {
            points += ParseInstrumentLine(line, InstrumentKind::Sokkia, '.').has_value();
        });
        benchmark::DoNotOptimize(points);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_ParseSdrLines)->Unit(benchmark::kMillisecond);

void BM_ReadNumber(benchmark::State& state) {
    const char* const texts[] = {"29654.576", "1234567.891", "-12.500", "178.436"};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(TryReadNumber(texts[i++ & 3], '.'));
}
BENCHMARK(BM_ReadNumber);

void BM_AppendFixed(benchmark::State& state) {
    std::string out;
    long double value = 123456.7891L;
    for (auto _ : state) {
        out.clear();
        AppendFixed(out, value, 3, '.');
        value += 1.001L;
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_AppendFixed);

// The writer alone: 100,000 points with their three labels.
void BM_DxfWriter100k(benchmark::State& state) {
    const std::string out = bench::TheFolder().Path("writer.dxf");
    for (auto _ : state) {
        mDxf dxf;
        dxf.BeginFile(out);
        for (int i = 0; i < 100000; ++i) {
            const double x = 100000.0 + i * 1.731, y = 2000000.0 + i * 0.917, z = i * 0.013;
            dxf.Color = 7;
            dxf.Layer = "Point";
            dxf.AddPoint(x, y, z);
            dxf.Color = 3;
            dxf.Layer = "Name";
            dxf.AddText("P1234", x, y, 0.0, 2.0);
            dxf.Color = 5;
            dxf.Layer = "Height";
            dxf.AddText("123.456", x, y, 0.0, 2.0);
            dxf.Color = 2;
            dxf.Layer = "Code";
            dxf.AddText("FENCE", x, y, 0.0, 2.0);
        }
        dxf.EndFile();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DxfWriter100k)->Unit(benchmark::kMillisecond);

void BM_FormatDxfReal(benchmark::State& state) {
    double value = 29654.576;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDxfReal(value));
        value += 0.001;
    }
}
BENCHMARK(BM_FormatDxfReal);

}  // namespace

BENCHMARK_MAIN();
