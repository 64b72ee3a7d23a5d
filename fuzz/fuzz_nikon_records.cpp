// The Nikon RAW reader on dumps of records: the input's first byte picks the
// block size, the rest is the dump. Checks that the dump read in blocks gives
// the points of the dump read whole, that every number written reads back to
// its text, and that a coordinate record gives its point exactly when its
// three number fields are numbers.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzDump.h"

namespace {

using fuzz::Check;

// The fields of a record cut at every comma, here.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t start = 0;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

void CheckRecords(std::string_view dump) {
    const auto reader = MakeLineReader(InstrumentKind::NikonRaw, '.');
    // "CO,Coord Order: ENZ" puts the easting first in the records after it;
    // any other order the northing.
    bool eastingFirst = false;
    ForEachLine(dump, [&](std::string_view line) {
        const auto points = reader->Read(line).Points;
        const std::vector<std::string_view> f = Fields(line);
        if (line.size() >= 3 && line.substr(0, 3) == "CO,") {
            const std::string_view comment = Trimmed(line.substr(3));
            constexpr std::string_view kOrder = "Coord Order:";
            if (comment.substr(0, kOrder.size()) == kOrder)
                eastingFirst = Trimmed(comment.substr(kOrder.size())) == "ENZ";
        }
        const bool coordinates = !f.empty() && (f[0] == "UP" || f[0] == "MP" || f[0] == "MC" ||
                                                f[0] == "CC" || f[0] == "RE");
        bool numbers = coordinates && f.size() >= 6;
        for (std::size_t i = 3; numbers && i < 6; ++i)
            numbers = TryReadNumber(Trimmed(f[i]), '.').has_value();
        Real x, y, z;
        // Stations and shots give their computed points too: only those of
        // coordinate records are checked here.
        const bool read = !points.empty() && points[0].Origin == PointOrigin::Coordinate &&
                          PointValues(points[0], '.', x, y, z);
        Check(points.size() <= 1, "a record gives one point at most", line);
        Check(read == numbers, "a coordinate record is a point exactly when its numbers are", line);
        if (read) {
            const std::string_view east = f[eastingFirst ? 3 : 4], north = f[eastingFirst ? 4 : 3];
            Check(x == *TryReadNumber(Trimmed(east), '.'), "X is the easting", line);
            Check(y == *TryReadNumber(Trimmed(north), '.'), "Y is the northing", line);
            Check(z == *TryReadNumber(Trimmed(f[5]), '.'), "Z is the elevation", line);
            Check(points[0].Name == Trimmed(f[1]), "the name is the second field", line);
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (const char separator : {'.', ','})
        fuzz::CheckDump(input, InstrumentKind::NikonRaw, separator, data[0]);
    CheckRecords(input);
    return 0;
}
