#pragma once
// The properties every reader's fuzz target checks on a dump made of its
// input: the coordinate file of the dump read whole equals that of the dump
// read in blocks of any size, on several threads; and every number written
// reads back to the same number text.

#include <string>
#include <string_view>

#include "ConvertInOrder.h"
#include "CoordLine.h"
#include "FuzzCheck.h"
#include "Instruments.h"
#include "LineBlocks.h"
#include "NumberText.h"
#include "ReadInBlocks.h"
#include "TextLines.h"

namespace fuzz {

// The coordinate file's bytes of `dump` under `kind`, the dump taken in blocks
// of `blockSize` bytes, converted on `threads` threads besides the caller's.
inline std::string CoordBytes(std::string_view dump, InstrumentKind kind, char separator,
                              std::size_t blockSize, unsigned threads) {
    const auto reader = MakeLineReader(kind, separator);
    LineBlocks blocks = LineBlocks::OfText(dump, blockSize);
    std::string bytes;
    ReadBlocksInOrder<ByteBuffer>(
        threads, blocks, *reader,
        [&](LineReader& blockReader, std::string_view lines, ByteBuffer& out) {
            out.Clear();
            ForEachPoint(lines, blockReader,
                         [&](const LinePoint& point) { AppendCoordLine(out, point, separator); });
        },
        [&](const ByteBuffer& out) { bytes += out.bytes(); });
    return bytes;
}

// Checks both properties on `dump`; `split` picks the block size.
inline void CheckDump(std::string_view dump, InstrumentKind kind, char separator,
                      unsigned char split) {
    // Read line by line, one point at a time: the reference.
    std::string whole;
    {
        const auto reader = MakeLineReader(kind, separator);
        ByteBuffer out;
        ForEachPoint(dump, *reader, [&](const LinePoint& point) {
            AppendCoordLine(out, point, separator);
            Real x, y, z;
            if (!PointValues(point, separator, x, y, z)) return;
            // Each number written reads back to a value that is written as
            // the same text.
            for (const Real value : {x, y, z}) {
                const std::string text = FormatFixed(value, 3, separator);
                const auto back = TryReadNumber(text, separator);
                Check(back.has_value(), "a written number reads back", dump, text);
                Check(FormatFixed(*back, 3, separator) == text,
                      "a written number reads back to the same text", dump, text);
            }
        });
        whole.assign(out.bytes());
    }
    const std::size_t blockSize = 1 + split % 97;
    for (const unsigned threads : {0u, 2u}) {
        const std::string inBlocks = CoordBytes(dump, kind, separator, blockSize, threads);
        Check(inBlocks == whole, "the dump in blocks gives the points of the dump read whole", dump,
              "block size " + std::to_string(blockSize) + ", threads " + std::to_string(threads) +
                  ": \"" + Escaped(inBlocks) + "\" against \"" + Escaped(whole) + "\"");
    }
}

}  // namespace fuzz
