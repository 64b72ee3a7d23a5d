#pragma once
// Points read from lines by an instrument's reader: a text read line by line,
// and a dump read in blocks that are converted on several threads, each
// block by a copy of the reader in the state in force at the block's start.

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "ConvertInOrder.h"
#include "LineBlocks.h"
#include "LineReader.h"
#include "LineTally.h"
#include "TextLines.h"

// Calls fn(const LinePoint&) for each point that `reader` gives for the lines
// of `lines` (split as ForEachLine splits them), in order; the reader is left
// in the state after the last line. The point's views hold during the call.
template <class Fn>
void ForEachPoint(std::string_view lines, LineReader& reader, Fn&& fn) {
    ForEachLine(lines, [&](std::string_view line) {
        for (const LinePoint& point : reader.Read(line).Points) fn(point);
    });
}

// What the lines of a block gave, for the status words: their tally with the
// lines numbered from 1 at the block's first line, and how many lines it has
// (to number the next block's on from).
struct BlockTally {
    LineTally tally = LineTally::Following();
    std::size_t lines = 0;
};

// ForEachPoint that also counts what each line gave into `tally`: fn(point)
// returns whether it took the point (wrote it), and only a point taken counts.
template <class Fn>
void ForEachPointTallied(std::string_view lines, LineReader& reader, BlockTally& tally, Fn&& fn) {
    ForEachLine(lines, [&](std::string_view line) {
        tally.tally.Add(++tally.lines, CountLine(reader.Read(line), fn));
    });
}

// Takes `reader`'s state past `lines` without reading points: Advance on
// each line that MayChangeState is true of.
inline void AdvanceOver(LineReader& reader, std::string_view lines) {
    ForEachLine(lines, [&](std::string_view line) {
        if (reader.MayChangeState(line)) reader.Advance(line);
    });
}

// ConvertInOrder over the blocks of `lines`: convert(LineReader&, std::string_view
// blockLines, Result&) gets each block with a reader in the state that `first`
// would be in after every line before the block; write(const Result&) gets the
// results in order. The calling thread takes the state over each block as it
// reads it (only for a reader that carries state), so the points come out as
// from reading the whole dump line by line, in any split into blocks.
template <class Result, class Convert, class Write>
void ReadBlocksInOrder(unsigned threads, LineBlocks& lines, const LineReader& first,
                       Convert&& convert, Write&& write) {
    struct ReaderBlock {
        LineBlock block;
        std::unique_ptr<LineReader> reader;
    };
    const std::unique_ptr<LineReader> state = first.Clone();
    const bool carries = state->CarriesState();
    ConvertInOrder<ReaderBlock, Result>(
        threads,
        [&](ReaderBlock& next) {
            if (!lines.Next(next.block)) return false;
            if (carries) {
                next.reader = state->Clone();
                AdvanceOver(*state, next.block.lines);
            } else if (!next.reader) {
                next.reader = state->Clone();
            }
            return true;
        },
        [&](const ReaderBlock& block, Result& result) {
            if (carries) block.reader->WillReadOnly(block.block.lines);
            convert(*block.reader, block.block.lines, result);
        },
        std::forward<Write>(write));
}
