// The coordinate file writes coordinates from their own texts where it can,
// and the DXF writer finds a real's digits from its bits where it can. Both
// must give exactly what the general path gives: the coordinate file and the
// drawing against ParseInstrumentLine + AppendFixed, line by line, on
// generated dumps of every fixed-field kind; the DXF real against to_chars'
// digits. And a dump taken in blocks, converted on several threads, must give
// the same file as the dump taken whole.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "FileCommands.h"
#include "InstrumentLine.h"
#include "NumberText.h"
#include "TestFiles.h"
#include "TextLines.h"
#include "UDxf.h"

namespace {

std::string RandomNumberText(std::mt19937_64& random, char separator) {
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::string text;
    switch (pick(12)) {
        case 0:
            return "1.5e3";  // exponent: the general path
        case 1:
            return "12345678901234567.8912";  // 21 digits: the general path
        case 2:
            return "N/A";  // no number: no point
        case 3:
            return "-0.0004";
        default:
            break;
    }
    switch (pick(10)) {
        case 0:
            text += '+';
            break;
        case 1:
        case 2:
        case 3:
            text += '-';
            break;
        default:
            break;
    }
    // Leading zeros now and then, and whole columns of digits.
    const int intDigits = pick(12) == 0 ? 0 : 1 + pick(pick(4) == 0 ? 11 : 8);
    for (int i = 0; i < intDigits; ++i)
        text += static_cast<char>('0' + (i == 0 && pick(6) != 0 ? 1 + pick(9) : pick(10)));
    if (pick(15) != 0) text += separator;
    // Three decimals and eight, as instruments give them, and every other count.
    const int fracDigits = pick(3) == 0 ? pick(9) : pick(2) == 0 ? 3 : 8;
    for (int i = 0; i < fracDigits; ++i)
        text += pick(3) == 0 ? (pick(2) ? '5' : '0') : static_cast<char>('0' + pick(10));
    if (pick(40) == 0) text.insert(text.size() / 2, pick(2) ? " " : "\t");
    return text.substr(0, 16);
}

// A fixed column of 16: the text at the left or the right, blanks, tabs or
// NULs around it.
std::string Column(const std::string& text, bool right) {
    static std::mt19937_64 random(3);
    const char pads[] = {' ', ' ', ' ', '\t', '\0'};
    const std::string pad(text.size() < 16 ? 16 - text.size() : 0, pads[random() % 5]);
    if (random() % 4 == 0) right = !right;
    return right ? pad + text : text + pad;
}

std::string RandomLine(std::mt19937_64& random, InstrumentKind kind, char separator) {
    const std::string x = RandomNumberText(random, separator);
    const std::string y = RandomNumberText(random, separator);
    const std::string z = RandomNumberText(random, separator);
    const std::string name = "P" + std::to_string(random() % 100000);
    const std::string code = random() % 2 ? "FENCE" : "";
    switch (kind) {
        case InstrumentKind::Sokkia:
            if (random() % 10 == 0) return "09F1            STN1              P12";
            return "08TP" + Column(name, true) + Column(x, false) + Column(y, false) +
                   Column(z, false) + Column(code, false);
        case InstrumentKind::PentaxCsv:
            return name + "," + x + "," + y + "," + z + "," + code + ",";
        default: {
            std::string line = "   " + name.substr(0, 6);
            line.resize(18, ' ');
            line += 'x';
            auto field = [](std::string text, std::size_t width) {
                text.resize(width, ' ');
                return text;
            };
            return line + field(x, 13) + "       " + field(y, 13) + "       " + field(z, 13);
        }
    }
}

class ShortPathTest : public TempFolderTest {};

TEST_F(ShortPathTest, CoordFileMatchesGeneralPath) {
    std::mt19937_64 random(11);
    for (const InstrumentKind kind :
         {InstrumentKind::Sokkia, InstrumentKind::PentaxCsv, InstrumentKind::ZeissR4}) {
        for (const char separator : {'.', ','}) {
            std::string dump;
            for (int i = 0; i < 20000; ++i) dump += RandomLine(random, kind, separator) + "\r\n";

            std::string expected;
            ForEachLine(dump, [&](std::string_view line) {
                const auto point = ParseInstrumentLine(line, kind, separator);
                if (!point) return;
                expected += point->Name + ",";
                AppendFixed(expected, point->X, 3, separator);
                expected += ",";
                AppendFixed(expected, point->Y, 3, separator);
                expected += ",";
                AppendFixed(expected, point->Z, 3, separator);
                expected += "," + point->Code + ",\r\n";
            });
            SaveCoordFile(Path("coord.txt"), dump, kind, separator);
            ASSERT_EQ(ReadBytes(Path("coord.txt")), expected)
                << "kind " << static_cast<int>(kind) << " separator " << separator;
        }
    }
}

// The drawing's general path: each point read whole, its height label from
// the value read.
TEST_F(ShortPathTest, DxfFileMatchesGeneralPath) {
    std::mt19937_64 random(12);
    for (const InstrumentKind kind :
         {InstrumentKind::Sokkia, InstrumentKind::PentaxCsv, InstrumentKind::ZeissR4}) {
        for (const char separator : {'.', ','}) {
            std::string dump;
            for (int i = 0; i < 5000; ++i) dump += RandomLine(random, kind, separator) + "\r\n";

            mDxf expected;
            expected.BeginFile(Path("expected.dxf"));
            ForEachLine(dump, [&](std::string_view line) {
                const auto point = ParseInstrumentLine(line, kind, separator);
                if (!point) return;
                const double x = static_cast<double>(point->X);
                const double y = static_cast<double>(point->Y);
                const double z = static_cast<double>(point->Z);
                if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
                expected.Color = 7;
                expected.Layer = "Point";
                expected.AddPoint(x, y, z);
                expected.Color = 3;
                expected.Layer = "Name";
                expected.AddText(point->Name, x, y, 0.0, 2.0);
                expected.Color = 5;
                expected.Layer = "Height";
                expected.AddText(FormatFixed(point->Z, 3, separator), x, y, 0.0, 2.0);
                expected.Color = 2;
                expected.Layer = "Code";
                expected.AddText(point->Code, x, y, 0.0, 2.0);
            });
            expected.EndFile();
            SaveDxfFile(Path("points.dxf"), dump, kind, separator);
            ASSERT_EQ(ReadBytes(Path("points.dxf")), ReadBytes(Path("expected.dxf")))
                << "kind " << static_cast<int>(kind) << " separator " << separator;
        }
    }
}

// Block sizes that cut the dump at every kind of place, the last block short.
TEST_F(ShortPathTest, ADumpInBlocksGivesTheFilesOfTheWholeDump) {
    std::mt19937_64 random(13);
    const char* const breaks[] = {"\r\n", "\n", "\r", "\n\r"};
    for (const InstrumentKind kind : {InstrumentKind::Sokkia, InstrumentKind::PentaxCsv,
                                      InstrumentKind::ZeissR4, InstrumentKind::Leica}) {
        std::string dump;
        for (int i = 0; i < 3000; ++i) {
            const InstrumentKind lineKind =
                kind == InstrumentKind::Leica ? InstrumentKind::PentaxCsv : kind;
            std::string line = RandomLine(random, lineKind, '.');
            if (kind == InstrumentKind::Leica) std::replace(line.begin(), line.end(), ',', ' ');
            dump += line + breaks[random() % 4];
        }
        dump += RandomLine(random, kind, '.');  // no break after the last line
        WriteBytes(Path("dump.txt"), dump);
        SaveCoordFile(Path("whole.txt"), dump, kind, '.');
        SaveDxfFile(Path("whole.dxf"), dump, kind, '.');
        for (const std::size_t blockSize : {std::size_t(1), std::size_t(97), std::size_t(4096)}) {
            const std::string what = "kind " + std::to_string(static_cast<int>(kind)) +
                                     ", blocks of " + std::to_string(blockSize);
            LineBlocks fromFile = LineBlocks::OfFile(Path("dump.txt"), blockSize);
            SaveCoordFile(Path("blocks.txt"), fromFile, kind, '.');
            EXPECT_EQ(ReadBytes(Path("blocks.txt")), ReadBytes(Path("whole.txt"))) << what;
            LineBlocks fromText = LineBlocks::OfText(dump, blockSize);
            SaveDxfFile(Path("blocks.dxf"), fromText, kind, '.');
            EXPECT_EQ(ReadBytes(Path("blocks.dxf")), ReadBytes(Path("whole.dxf"))) << what;
        }
    }
}

// The general path: to_chars' 18 digits, half up at the 15th.
std::string GeneralDxfReal(double value) {
    char text[40];
    const double magnitude = std::fabs(value);
    std::string digits(18, '0');
    int exponent = 0;
    if (magnitude != 0) {
        const auto r =
            std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 17);
        digits = std::string(1, text[0]) + std::string(text + 2, 17);
        std::from_chars(text + 20 + (text[20] == '+' ? 1 : 0), r.ptr, exponent);
        if (digits[15] >= '5') {
            int i = 14;
            while (i >= 0 && digits[i] == '9') digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                digits[0] = '1';
                ++exponent;
            }
        }
    }
    char out[32];
    std::snprintf(out, sizeof out, "%c%c.%.14sE%c%04d", std::signbit(value) ? '-' : ' ', digits[0],
                  digits.c_str() + 1, exponent < 0 ? '-' : '+', std::abs(exponent));
    return out;
}

TEST(DxfRealShortPath, MatchesGeneralPath) {
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> coordinate(-1e7, 1e7);
    for (int i = 0; i < 300000; ++i) {
        double value = 0;
        switch (i % 4) {
            case 0: {  // any bit pattern
                std::uint64_t bits = random();
                std::memcpy(&value, &bits, sizeof value);
                if (!std::isfinite(value)) continue;
                break;
            }
            case 1:
                value = coordinate(random);
                break;
            case 2:  // three decimals, as surveys give them
                value =
                    static_cast<double>(static_cast<std::int64_t>(random() % 10000000000)) / 1000;
                break;
            default:  // ties at the 19th digit and halves at the 16th
                value = std::ldexp(static_cast<double>(random() >> 11),
                                   -static_cast<int>(random() % 80));
                break;
        }
        ASSERT_EQ(FormatDxfReal(value), GeneralDxfReal(value)) << std::hexfloat << value;
    }
}

}  // namespace
