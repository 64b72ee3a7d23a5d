// ParseInstrumentLine for each instrument kind against the columns and fields
// cut again here, and for "Leica" against ParseFreeLine.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FreeLine.h"
#include "FuzzCheck.h"
#include "InstrumentLine.h"
#include "Instruments.h"
#include "LeicaGsi.h"
#include "TextLines.h"

namespace {

using fuzz::Check;

// Characters first..last (from 1) of `line`, as many as it has.
std::string_view Cut(std::string_view line, std::size_t first, std::size_t last) {
    std::string_view out;
    if (line.size() >= first) out = line.substr(first - 1, std::min(line.size(), last) - first + 1);
    return out;
}

// A station ("02") or observation ("09") record on its own gives what the
// observation reader computes from it (fuzz_observation_lines checks that).
bool SdrObservingRecord(std::string_view line) {
    auto code = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    return line.size() >= 4 && line[0] == '0' && (line[1] == '2' || line[1] == '9') &&
           code(line[2]) && code(line[3]);
}

std::optional<PointRecord> ExpectedSokkia(std::string_view line, char sep) {
    auto capital = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (line.size() < 4 || line.compare(0, 2, "08") != 0 || !capital(line[2]) || !capital(line[3]))
        return std::nullopt;
    const auto x = TryReadNumber(Trimmed(Cut(line, 21, 36)), sep);
    const auto y = TryReadNumber(Trimmed(Cut(line, 37, 52)), sep);
    const auto z = TryReadNumber(Trimmed(Cut(line, 53, 68)), sep);
    if (!x || !y || !z) return std::nullopt;
    return PointRecord{std::string(Trimmed(Cut(line, 5, 20))), *x, *y, *z,
                       std::string(Trimmed(Cut(line, 69, 84)))};
}

std::optional<PointRecord> ExpectedPentax(std::string_view line, char sep) {
    // The pieces between commas; the last piece has no comma after it.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i == line.size() || line[i] == ',') {
            pieces.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    const std::size_t commas = pieces.size() - 1;
    if (commas < 4) return std::nullopt;  // the Z field needs its closing comma
    const auto x = TryReadNumber(pieces[1], sep);
    const auto y = TryReadNumber(pieces[2], sep);
    const auto z = TryReadNumber(pieces[3], sep);
    if (!x || !y || !z) return std::nullopt;
    return PointRecord{std::string(pieces[0]), *x, *y, *z,
                       commas >= 5 ? std::string(pieces[4]) : std::string()};
}

std::optional<PointRecord> ExpectedZeiss(std::string_view line, char sep) {
    if (line.size() < 19 || (line[18] != 'x' && line[18] != 'X')) return std::nullopt;
    const auto x = TryReadNumber(Cut(line, 20, 32), sep);
    const auto y = TryReadNumber(Cut(line, 40, 52), sep);
    const auto z = TryReadNumber(Trimmed(Cut(line, 60, 72)), sep);
    if (!x || !y || !z) return std::nullopt;
    return PointRecord{std::string(Trimmed(Cut(line, 11, 17))), *x, *y, *z, std::string()};
}

std::optional<PointRecord> ExpectedLeica(std::string_view line, char sep) {
    try {
        return ParseFreeLine(line, sep);
    } catch (const NotANumber&) {
        return std::nullopt;
    }
}

void Compare(std::string_view line, int kind, char sep, const std::optional<PointRecord>& got,
             const std::optional<PointRecord>& expected) {
    const std::string what = "kind " + std::to_string(kind) + ", separator '" + sep + "'";
    Check(got.has_value() == expected.has_value(),
          got ? "a record only where every number field is a number"
              : "a record wherever every number field is a number",
          line, what);
    if (!got) return;
    Check(got->Name == expected->Name, "the name as cut", line,
          what + ", name \"" + fuzz::Escaped(got->Name) + "\", expected \"" +
              fuzz::Escaped(expected->Name) + "\"");
    Check(got->Code == expected->Code, "the code as cut", line,
          what + ", code \"" + fuzz::Escaped(got->Code) + "\", expected \"" +
              fuzz::Escaped(expected->Code) + "\"");
    Check(fuzz::SameValue(got->X, expected->X), "X as read", line, what);
    Check(fuzz::SameValue(got->Y, expected->Y), "Y as read", line, what);
    Check(fuzz::SameValue(got->Z, expected->Z), "Z as read", line, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    for (const char sep : {'.', ','}) {
        // noexcept: a throw inside would end the process, which libFuzzer reports.
        if (!SdrObservingRecord(line))
            Compare(line, 0, sep, ParseInstrumentLine(line, InstrumentKind::Sokkia, sep),
                    ExpectedSokkia(line, sep));
        Compare(line, 1, sep, ParseInstrumentLine(line, InstrumentKind::PentaxCsv, sep),
                ExpectedPentax(line, sep));
        Compare(line, 2, sep, ParseInstrumentLine(line, InstrumentKind::ZeissR4, sep),
                ExpectedZeiss(line, sep));
        // A row of GSI words has its own target; any other line is free form.
        GsiPoint gsi;
        if (ReadGsiLine(line, sep, gsi) == GsiLine::NotGsi)
            Compare(line, 3, sep, ParseInstrumentLine(line, InstrumentKind::Leica, sep),
                    ExpectedLeica(line, sep));
        // Past the last row's kind: the table may leave a kind out before it.
        const auto unknown = static_cast<InstrumentKind>(
            static_cast<std::size_t>(Instruments().back().Kind) + 1 + size % 60000);
        Check(!ParseInstrumentLine(line, unknown, sep), "an unknown kind reads no record", line);
    }
    return 0;
}
