#pragma once
// Shared by the benchmarks: a temporary folder on the real disk, the survey
// dumps they read, and the floor every figure is set against.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "InputFile.h"
#include "OutputFile.h"

namespace bench {

// "08TP" records as a survey of a large site gives them: names, coordinates
// in the hundred-thousands and millions with three decimals, heights that
// may be negative, short codes or none, and an angle record every 1000 points.
inline std::string MakeSdrDump(std::size_t points) {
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
    dump.reserve(points * 86 + points / 10 + 1000);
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

// A fresh folder under TMPDIR (or /tmp), removed at exit. It should be on a
// real disk: the files are synced, as the program syncs them.
class Folder {
  public:
    Folder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        m_folder = pattern;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    std::string Path(const char* name) const { return (m_folder / name).string(); }

  private:
    std::filesystem::path m_folder;
};

inline Folder& TheFolder() {
    static Folder folder;
    return folder;
}

// An SDR dump of `points` points written to disk once per process.
inline std::string DumpFile(std::size_t points) {
    const std::string path = TheFolder().Path(("dump-" + std::to_string(points) + ".sdr").c_str());
    if (!std::filesystem::exists(path)) WriteWholeFile(path, MakeSdrDump(points));
    return path;
}

// The floor: read `input` a MiB at a time through InputFile, as the exports
// read a dump, then write `size` bytes to `output` through OutputFile (a MiB
// per Write, which goes straight to write(2)), and Commit (fsync, close,
// rename). The same I/O as a command that reads the file and writes `size`
// bytes, with no parsing and no formatting. Returns seconds.
inline double FloorSeconds(const std::string& input, const std::string& output, std::size_t size) {
    static std::string block(std::size_t(1) << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    InputFile in(input);
    while (in.Read(block.data(), block.size()) > 0) benchmark::DoNotOptimize(block.data());
    OutputFile file(output);
    for (std::size_t left = size; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        file.Write(std::string_view(block.data(), n));
        left -= n;
    }
    file.Commit();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline std::size_t FileSize(const std::string& path) {
    return static_cast<std::size_t>(std::filesystem::file_size(path));
}

}  // namespace bench
