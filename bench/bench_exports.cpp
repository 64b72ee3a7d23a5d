// The file exports on large dumps: a million-line SDR dump read from disk and
// saved as a coordinate file, and the DXF of 100,000 points.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "FileCommands.h"
#include "InstrumentLine.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "TextLines.h"
#include "UDxf.h"

namespace {

// "08TP" records as a survey of a large site gives them: names, coordinates
// in the hundred-thousands and millions with three decimals, heights that
// may be negative, short codes or none, and the odd angle record between.
std::string MakeSdrDump(std::size_t points) {
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<long> east(100000000, 999999999);     // 100000.000 ..
    std::uniform_int_distribution<long> north(1000000000, 4999999999);  // 1000000.000 ..
    std::uniform_int_distribution<long> height(-50000, 3000000);        // -50.000 ..
    const char* const codes[] = {"", "T", "FENCE", "WALL", "TREE", "KERB", "MH", "EP"};
    auto number = [](long thousandths) {
        std::string text = thousandths < 0 ? "-" : "";
        const long magnitude = thousandths < 0 ? -thousandths : thousandths;
        std::string frac = std::to_string(magnitude % 1000);
        text += std::to_string(magnitude / 1000) + "." + std::string(3 - frac.size(), '0') + frac;
        return text;
    };
    auto column = [](const std::string& text, bool right) {
        const std::string pad(text.size() < 16 ? 16 - text.size() : 0, ' ');
        return right ? pad + text : text + pad;
    };

    std::string dump =
        "00NMSDR33 V04-04.02     01-Jan-02 00:00 113111\r\n10NMJOB1            121111\r\n";
    dump.reserve(points * 86 + 1000);
    for (std::size_t i = 0; i < points; ++i) {
        if (i % 1000 == 999)
            dump +=
                "09F1            STN1              P12         1.500   125.4560000   "
                "92.1230000\r\n";
        dump += "08TP";
        dump += column("P" + std::to_string(i + 1), true);
        dump += column(number(east(random)), false);
        dump += column(number(north(random)), false);
        dump += column(number(height(random)), false);
        dump += column(codes[random() % 8], false);
        dump += "\r\n";
    }
    return dump;
}

class BenchFolder {
  public:
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        m_folder = pattern;
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::string Path(const char* name) const { return (m_folder / name).string(); }

  private:
    std::filesystem::path m_folder;
};

BenchFolder& Folder() {
    static BenchFolder folder;
    return folder;
}

// The million-line dump, written to disk once.
const std::string& MillionLineDump() {
    static const std::string path = [] {
        const std::string p = Folder().Path("dump.sdr");
        WriteWholeFile(p, MakeSdrDump(1000000));
        return p;
    }();
    return path;
}

void BM_CoordFileFromDisk(benchmark::State& state) {
    const std::string& dump = MillionLineDump();
    const std::string out = Folder().Path("coord.txt");
    for (auto _ : state) {
        const std::string text = ReadWholeFile(dump);
        SaveCoordFile(out, text, InstrumentKind::Sokkia, '.');
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
}
BENCHMARK(BM_CoordFileFromDisk)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The parts of the above, to see where the time goes.
void BM_ReadDumpFromDisk(benchmark::State& state) {
    const std::string& dump = MillionLineDump();
    for (auto _ : state) benchmark::DoNotOptimize(ReadWholeFile(dump));
}
BENCHMARK(BM_ReadDumpFromDisk)->Unit(benchmark::kMillisecond);

void BM_ParseSdrLines(benchmark::State& state) {
    const std::string text = ReadWholeFile(MillionLineDump());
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

void BM_DxfFile100k(benchmark::State& state) {
    const std::string text = MakeSdrDump(100000);
    const std::string out = Folder().Path("points.dxf");
    for (auto _ : state) SaveDxfFile(out, text, InstrumentKind::Sokkia, '.');
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_DxfFile100k)->Unit(benchmark::kMillisecond);

// The writer alone: 100,000 points with their three labels.
void BM_DxfWriter100k(benchmark::State& state) {
    const std::string out = Folder().Path("writer.dxf");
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
