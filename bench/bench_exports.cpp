// The file exports on large dumps, each against two floors: a plain copy of
// the dump, and the same I/O synced and renamed as the program writes files.
// The coordinate file of a million-line SDR dump and the DXF of 200,000
// points, each for a dump of three and of eight decimals; the coordinate
// file of a million SDR observations, every point computed. The remaining
// benchmarks take the work apart, to see where the time goes.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FileCommands.h"
#include "InstrumentLine.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "SokkiaSdr.h"
#include "TextLines.h"
#include "UDxf.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// "08TP" records of a real SDR33 dump carry eight decimals ("510.50400000"):
// the dump of `points` points with each coordinate of MakeSdrDump widened so.
std::string EightDecimalDumpFile(std::size_t points) {
    const std::string path =
        bench::TheFolder().Path(("dump8-" + std::to_string(points) + ".sdr").c_str());
    if (std::filesystem::exists(path)) return path;
    const std::string dump = ReadWholeFile(bench::DumpFile(points));
    std::string widened;
    widened.reserve(dump.size() + dump.size() / 20);
    ForEachLine(dump, [&](std::string_view line) {
        const auto f = InstrumentLineFields(line, InstrumentKind::Sokkia);
        if (f) {
            const std::string x = std::string(f->X) + "00000", y = std::string(f->Y) + "00000",
                              z = std::string(f->Z) + "00000";
            widened += ComposeSdrRecord(f->Name, x, y, z, f->Code);
        } else {
            widened += line;
        }
        widened += "\r\n";
    });
    WriteWholeFile(path, widened);
    return path;
}

// A Leica GSI8 dump of `points` measurements: name, angles, distance and
// the coordinates in millimetres, a code block before every 50th.
std::string Gsi8DumpFile(std::size_t points) {
    const std::string path =
        bench::TheFolder().Path(("dump-" + std::to_string(points) + ".gsi").c_str());
    if (std::filesystem::exists(path)) return path;
    std::mt19937_64 random(20261215);
    auto digits = [&](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += static_cast<char>('0' + random() % 10);
        return text;
    };
    const char* const codes[] = {"0000TREE", "0000KERB", "00000001", "000FENCE"};
    std::string dump;
    dump.reserve(points * 115);
    for (std::size_t i = 0; i < points; ++i) {
        if (i % 50 == 0)
            dump += std::string("410001+") + codes[random() % 4] + " 42....+00000001\r\n";
        std::string name = std::to_string(i + 1);
        name.insert(0, 8 - name.size(), '0');
        dump += "110001+" + name + " 21.102+" + digits(8) + " 22.102+" + digits(8) + " 31..00+" +
                digits(8) + " 81..00+" + digits(8) + " 82..00+" + digits(8) +
                (random() % 4 ? " 83..00+" : " 83..00-") + digits(8) + " \r\n";
    }
    WriteWholeFile(path, dump);
    return path;
}

// A Nikon RAW dump of `points` coordinate records, with a comment every
// 1000th and four decimals as Nikon writes them.
std::string NikonDumpFile(std::size_t points) {
    const std::string path =
        bench::TheFolder().Path(("dump-" + std::to_string(points) + ".raw").c_str());
    if (std::filesystem::exists(path)) return path;
    std::mt19937_64 random(20261216);
    auto number = [&](unsigned long whole) {
        std::string frac = std::to_string(random() % 10000);
        return std::to_string(whole) + "." + std::string(4 - frac.size(), '0') + frac;
    };
    const char* const types[] = {"UP", "MP", "CC", "RE"};
    const char* const codes[] = {"", "CP", "TREE", "FENCE"};
    std::string dump = "CO,Nikon RAW data format V2.00\r\nCO,Dist Units: Metres\r\n";
    dump.reserve(points * 60);
    for (std::size_t i = 0; i < points; ++i) {
        if (i % 1000 == 999) dump += "CO,Temp:20C Press:1013hPa\r\n";
        dump += std::string(types[random() % 4]) + "," + std::to_string(i + 1) + ",," +
                number(1000000 + random() % 4000000) + "," + number(100000 + random() % 900000) +
                "," + number(random() % 3000) + "," + codes[random() % 4] + "\r\n";
    }
    WriteWholeFile(path, dump);
    return path;
}

// The plain floor: what `cp INPUT COPY` does, 1 MiB per read(2) and write(2)
// into the page cache, no sync; then `extraBytes` more written the same way
// (the DXF's output beside the copy of its input). Returns seconds.
double PlainCopySeconds(const std::string& input, const std::string& copy, std::size_t extraBytes) {
    static std::vector<char> block(std::size_t(1) << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    const int in = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (in < 0 || out < 0) throw std::runtime_error("cannot copy " + input);
    auto writeAll = [&](const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(out, data, size);
            if (n <= 0) throw std::runtime_error("cannot write " + copy);
            data += n;
            size -= static_cast<std::size_t>(n);
        }
    };
    for (;;) {
        const ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0) throw std::runtime_error("cannot read " + input);
        if (n == 0) break;
        writeAll(block.data(), static_cast<std::size_t>(n));
    }
    for (std::size_t left = extraBytes; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        writeAll(block.data(), n);
        left -= n;
    }
    ::close(in);
    ::close(out);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of the wall clock and of the process's CPU (user and system) that
// `fn` takes. On a shared machine the wall clock also counts the time others
// hold the CPU; the CPU time does not, but misses the waits for the disk.
struct Spent {
    double wall = 0;
    double cpu = 0;
};

double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <class Fn>
Spent Measure(Fn&& fn) {
    const double cpu = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    fn();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CpuSeconds() - cpu};
}

// Runs `work` (reading `input`, writing `output`) against both floors,
// alternating the three in every iteration: the plain copy (PlainCopySeconds,
// with the output's size on top where `copyPlusOutput`) and the synced floor
// (bench::FloorSeconds: the input read, the output's size written through
// OutputFile, synced and renamed). The iteration time is the work's; the
// counters give the medians of wall and CPU time and the ratios of the
// work's to each floor's.
template <class Work>
void AgainstFloors(benchmark::State& state, const std::string& input, const std::string& output,
                   bool copyPlusOutput, Work&& work) {
    work();  // the output's size, and a warm page cache for both
    const std::size_t size = bench::FileSize(output);
    const std::string floorOutput = output + ".floor", copy = output + ".copy";
    std::vector<double> works, copies, synced, workCpu, copyCpu, syncedCpu;
    for (auto _ : state) {
        const Spent c = Measure([&] { PlainCopySeconds(input, copy, copyPlusOutput ? size : 0); });
        // Gone before its pages reach the disk, so that their writing does
        // not fall into the next measurement.
        std::filesystem::remove(copy);
        const Spent f = Measure([&] { bench::FloorSeconds(input, floorOutput, size); });
        const Spent w = Measure(work);
        copies.push_back(c.wall);
        copyCpu.push_back(c.cpu);
        synced.push_back(f.wall);
        syncedCpu.push_back(f.cpu);
        works.push_back(w.wall);
        workCpu.push_back(w.cpu);
        state.SetIterationTime(w.wall);
    }
    const double workMs = Median(works) * 1e3, copyMs = Median(copies) * 1e3;
    const double syncedMs = Median(synced) * 1e3;
    state.counters["work_ms"] = workMs;
    state.counters["copy_ms"] = copyMs;
    state.counters["synced_ms"] = syncedMs;
    state.counters["x_copy"] = workMs / copyMs;
    state.counters["x_synced"] = workMs / syncedMs;
    const double workCpuMs = Median(workCpu) * 1e3, copyCpuMs = Median(copyCpu) * 1e3;
    state.counters["work_cpu_ms"] = workCpuMs;
    state.counters["copy_cpu_ms"] = copyCpuMs;
    state.counters["synced_cpu_ms"] = Median(syncedCpu) * 1e3;
    state.counters["x_copy_cpu"] = workCpuMs / copyCpuMs;
    state.counters["in_MB"] = static_cast<double>(bench::FileSize(input)) / 1e6;
    state.counters["out_MB"] = static_cast<double>(size) / 1e6;
}

// `save` (output file, the dump's blocks) of a dump of `points` points with
// three decimals (the benchmark's argument 3) or eight (8), read from disk a
// block at a time as the command-line tool reads it, against both floors.
template <class Save>
void Export(benchmark::State& state, std::size_t points, const char* outputName,
            bool copyPlusOutput, Save&& save) {
    const std::string input =
        state.range(0) == 8 ? EightDecimalDumpFile(points) : bench::DumpFile(points);
    const std::string output = bench::TheFolder().Path(outputName);
    AgainstFloors(state, input, output, copyPlusOutput, [&] {
        LineBlocks blocks = LineBlocks::OfFile(input);
        save(output, blocks);
    });
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points));
}

// The coordinate file of a 1,000,000-point dump.
void BM_CoordFile1M(benchmark::State& state) {
    Export(state, 1000000, "coord.txt", false, [](const std::string& output, LineBlocks& lines) {
        SaveCoordFile(output, lines, InstrumentKind::Sokkia, '.');
    });
}

// The coordinate file of a 1,000,000-measurement GSI8 dump and of a
// 1,000,000-record Nikon RAW dump, read a block at a time from disk.
template <class Save>
void ExportFile(benchmark::State& state, const std::string& input, const char* outputName,
                Save&& save) {
    const std::string output = bench::TheFolder().Path(outputName);
    AgainstFloors(state, input, output, false, [&] {
        LineBlocks blocks = LineBlocks::OfFile(input);
        save(output, blocks);
    });
    state.SetItemsProcessed(state.iterations() * 1000000);
}

void BM_CoordFileGsi8_1M(benchmark::State& state) {
    ExportFile(state, Gsi8DumpFile(1000000), "gsi.txt",
               [](const std::string& output, LineBlocks& lines) {
                   SaveCoordFile(output, lines, InstrumentKind::Leica, '.');
               });
}

void BM_CoordFileNikon1M(benchmark::State& state) {
    ExportFile(state, NikonDumpFile(1000000), "nikon.txt",
               [](const std::string& output, LineBlocks& lines) {
                   SaveCoordFile(output, lines, InstrumentKind::NikonRaw, '.');
               });
}

// The DXF of 200,000 points, against a copy of its input plus its output.
void BM_DxfFile200k(benchmark::State& state) {
    Export(state, 200000, "points.dxf", true, [](const std::string& output, LineBlocks& lines) {
        SaveDxfFile(output, lines, InstrumentKind::Sokkia, '.');
    });
}

// An SDR33 dump of `observations` "09F1" observations in gon: a header, a
// station with a backsight every 1000 shots, a new target height every 250.
std::string ObservationDumpFile(std::size_t observations) {
    const std::string path =
        bench::TheFolder().Path(("obs-" + std::to_string(observations) + ".sdr").c_str());
    if (std::filesystem::exists(path)) return path;
    auto field = [](std::string text) {
        text.resize(16, ' ');
        return text;
    };
    std::string dump = "00NMSDR33 V04-01.00 000015-Dec-26 09:15 221111\r\n";
    dump.reserve(observations * 104);
    for (std::size_t i = 0; i < observations; ++i) {
        const std::string station = "S" + std::to_string(i / 1000);
        if (i % 1000 == 0) {
            dump += "02TP" + field(station) + field(std::to_string(1000 + i / 10) + ".000") +
                    field("2000.000") + field("100.000") + field("1.550") + field("STN") + "\r\n";
            dump +=
                "07TP" + field(station) + field("B") + field("100.0000") + field("0.0000") + "\r\n";
        }
        if (i % 250 == 0) dump += "03NM" + field("1." + std::to_string(100 + i % 900)) + "\r\n";
        const unsigned k = static_cast<unsigned>(i * 7919 % 4000000);
        dump += "09F1" + field(station) + field("P" + std::to_string(i)) +
                field(std::to_string(5 + k % 300) + "." + std::to_string(100 + k % 900)) +
                field(std::to_string(95 + k % 10) + ".1234") +
                field(std::to_string(k % 400) + "." + std::to_string(1000 + k % 9000)) +
                field("CODE") + "\r\n";
    }
    WriteWholeFile(path, dump);
    return path;
}

// The coordinate file of a dump of 1,000,000 observations, every point
// computed, against both floors.
void BM_CoordFileObservations1M(benchmark::State& state) {
    const std::string input = ObservationDumpFile(1000000);
    const std::string output = bench::TheFolder().Path("observed.txt");
    AgainstFloors(state, input, output, false, [&] {
        LineBlocks blocks = LineBlocks::OfFile(input);
        SaveCoordFile(output, blocks, InstrumentKind::Sokkia, '.');
    });
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_CoordFileObservations1M)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(15);

// Both kinds of dump, 15 iterations, the work's wall clock as the time.
void ExportRuns(benchmark::internal::Benchmark* b) {
    b->ArgName("decimals")->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond);
    b->UseManualTime()->Iterations(15);
}
BENCHMARK(BM_CoordFile1M)->Apply(ExportRuns);
BENCHMARK(BM_DxfFile200k)->Apply(ExportRuns);
BENCHMARK(BM_CoordFileGsi8_1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
BENCHMARK(BM_CoordFileNikon1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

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

// The coordinate file's short way, on the columns of dumps of three and of
// eight decimals.
void BM_AppendFixedFromText(benchmark::State& state) {
    const char* const three[] = {"752657.865", "4517375.838", "-12.500", "1365.934"};
    const char* const eight[] = {"752657.86500000", "4517375.83800000", "-12.50000000",
                                 "1365.93400000"};
    const char* const* texts = state.range(0) == 8 ? eight : three;
    std::string out;
    std::size_t i = 0;
    for (auto _ : state) {
        out.clear();
        AppendFixedFromText(out, texts[i++ & 3], 3, '.');
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_AppendFixedFromText)->ArgName("decimals")->Arg(3)->Arg(8);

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
