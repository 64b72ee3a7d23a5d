#include "FileCommands.h"

#include <cmath>
#include <cstring>

#include "CoordLine.h"
#include "ImportLine.h"
#include "Instruments.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "ReadInBlocks.h"
#include "TextLines.h"
#include "UDxf.h"

namespace {

// Calls take(point) for each point `reader` gives for `lines`, take
// returning whether it took it; returns how many it took. With `tally`,
// also counts there what the lines gave.
template <class Take>
std::size_t TakePoints(LineReader& reader, std::string_view lines, BlockTally* tally, Take&& take) {
    std::size_t points = 0;
    auto count = [&](const LinePoint& point) {
        const bool taken = take(point);
        points += taken ? 1 : 0;
        return taken;
    };
    if (tally != nullptr) {
        ForEachPointTallied(lines, reader, *tally, count);
    } else {
        ForEachPoint(lines, reader, count);
    }
    return points;
}

// The coordinate file's lines of the points `reader` gives for `lines`, put
// in `out`; returns how many.
std::size_t CoordLines(LineReader& reader, std::string_view lines, char decimalSeparator,
                       ByteBuffer& out, BlockTally* tally) {
    return TakePoints(reader, lines, tally, [&](const LinePoint& point) {
        return AppendCoordLine(out, point, decimalSeparator);
    });
}

// A block's converted bytes or entities, the points they hold, and (where
// asked for) what its lines gave.
template <class Converted>
struct BlockResult {
    Converted converted;
    std::size_t points = 0;
    BlockTally tally;
};

// Adds a block's tally after the lines of the blocks before it.
void AddBlockTally(LineTally* tally, std::size_t& linesBefore, const BlockTally& block) {
    if (tally == nullptr) return;
    tally->AddAfter(block.tally, linesBefore);
    linesBefore += block.lines;
}

// A coordinate beyond the range of a double (a Real read from "1e400", say)
// has no place in a drawing; such a point is passed over like a line that
// holds none.
bool FitsDrawing(Real x, Real y, Real z) {
    return std::isfinite(static_cast<double>(x)) && std::isfinite(static_cast<double>(y)) &&
           std::isfinite(static_cast<double>(z));
}

// A point's POINT and its Name, Height and Code TEXTs.
void AddDxfPoint(DxfEntities& dxf, std::string_view name, Real X, Real Y, Real Z,
                 std::string_view heightLabel, std::string_view code) {
    const double x = static_cast<double>(X);
    const double y = static_cast<double>(Y);
    const double z = static_cast<double>(Z);

    dxf.Color = 7;
    dxf.Layer = "Point";
    dxf.AddPoint(x, y, z);

    dxf.Color = 3;
    dxf.Layer = "Name";
    dxf.AddText(name, x, y, 0.0, 2.0);

    dxf.Color = 5;
    dxf.Layer = "Height";
    dxf.AddText(heightLabel, x, y, 0.0, 2.0);

    dxf.Color = 2;
    dxf.Layer = "Code";
    dxf.AddText(code, x, y, 0.0, 2.0);
}

// The DXF entities of the points `reader` gives for `lines`, added to `dxf`;
// returns how many.
std::size_t DxfPoints(LineReader& reader, std::string_view lines, char decimalSeparator,
                      DxfEntities& dxf, BlockTally* tally) {
    std::string height;
    return TakePoints(reader, lines, tally, [&](const LinePoint& point) {
        Real x, y, z;
        if (!PointValues(point, decimalSeparator, x, y, z) || !FitsDrawing(x, y, z)) return false;
        // The label shows the height as read, not as rounded to a double:
        // written from the height's own text where the fast path takes it.
        height.clear();
        if (!point.FromText || !AppendFixedFromText(height, point.ZText, 3, decimalSeparator))
            AppendCoordinate(height, point, z, decimalSeparator);
        AddDxfPoint(dxf, point.Name, x, y, z, height, point.Code);
        return true;
    });
}

// Blocks of a single block's size are converted where they are: a thread
// would cost more than it saves.
unsigned ThreadsFor(const LineBlocks& lines) {
    return lines.IsSingleBlock() ? 0 : ConversionThreads();
}

}  // namespace

std::size_t SaveCoordFile(const std::string& fileName, LineBlocks& receivedLines,
                          InstrumentKind kind, char decimalSeparator, LineTally* tally) {
    const auto reader = MakeLineReader(kind, decimalSeparator);
    OutputFile file(fileName);
    std::size_t points = 0;
    std::size_t linesBefore = 0;
    if (tally != nullptr) *tally = {};
    ReadBlocksInOrder<BlockResult<ByteBuffer>>(
        ThreadsFor(receivedLines), receivedLines, *reader,
        [&](LineReader& blockReader, std::string_view lines, BlockResult<ByteBuffer>& out) {
            out.converted.Clear();
            // A block's coordinate lines are seldom longer than its dump lines:
            // room made once, not grown by copies into fresh memory.
            out.converted.Room(lines.size());
            out.tally = {};
            out.points = CoordLines(blockReader, lines, decimalSeparator, out.converted,
                                    tally != nullptr ? &out.tally : nullptr);
        },
        [&](const BlockResult<ByteBuffer>& out) {
            file.Write(out.converted.bytes());
            points += out.points;
            AddBlockTally(tally, linesBefore, out.tally);
        });
    file.Commit();
    return points;
}

std::size_t SaveCoordFile(const std::string& fileName, std::string_view receivedText,
                          InstrumentKind kind, char decimalSeparator) {
    LineBlocks lines = LineBlocks::OfText(receivedText);
    return SaveCoordFile(fileName, lines, kind, decimalSeparator);
}

std::size_t SaveDxfFile(const std::string& fileName, LineBlocks& receivedLines, InstrumentKind kind,
                        char decimalSeparator, LineTally* tally) {
    // A block's drawing is about eight times the block: an eighth of the
    // usual block keeps each within a MiB, which the cache holds.
    receivedLines.LimitBlockSize(LineBlocks::kBlockSize / 8);
    const auto reader = MakeLineReader(kind, decimalSeparator);
    mDxf dxf;
    dxf.BeginFile(fileName);
    std::size_t points = 0;
    std::size_t linesBefore = 0;
    if (tally != nullptr) *tally = {};
    ReadBlocksInOrder<BlockResult<DxfEntities>>(
        ThreadsFor(receivedLines), receivedLines, *reader,
        [&](LineReader& blockReader, std::string_view lines, BlockResult<DxfEntities>& out) {
            out.converted.Clear();
            out.tally = {};
            out.points = DxfPoints(blockReader, lines, decimalSeparator, out.converted,
                                   tally != nullptr ? &out.tally : nullptr);
        },
        [&](const BlockResult<DxfEntities>& out) {
            dxf.AddEntities(out.converted);
            points += out.points;
            AddBlockTally(tally, linesBefore, out.tally);
        });
    dxf.EndFile();
    return points;
}

std::size_t SaveDxfFile(const std::string& fileName, std::string_view receivedText,
                        InstrumentKind kind, char decimalSeparator) {
    LineBlocks lines = LineBlocks::OfText(receivedText);
    return SaveDxfFile(fileName, lines, kind, decimalSeparator);
}

void SaveRawFile(const std::string& fileName, std::string_view receivedText) {
    WriteWholeFile(fileName, receivedText);
}

std::string AngleListText(std::string_view receivedText, std::uint16_t currentInstrument) {
    const Instrument* instrument = FindInstrument(static_cast<InstrumentKind>(currentInstrument));
    if (instrument == nullptr || instrument->AngleList == nullptr) return {};
    return instrument->AngleList(receivedText);
}

void SaveAngFile(const std::string& fileName, std::string_view receivedText,
                 std::uint16_t currentInstrument) {
    WriteWholeFile(fileName, AngleListText(receivedText, currentInstrument));
}

LinesMade AutocogoLinesOf(const std::string& fileName, char decimalSeparator) {
    return AutocogoLinesOfText(ReadWholeFile(fileName), decimalSeparator);
}

LinesMade AutocogoLinesOfText(std::string_view text, char decimalSeparator) {
    LinesMade made;
    std::size_t index = 0;
    ForEachLine(text, [&](std::string_view line) {
        if (made.Failure) return;
        try {
            made.Lines.push_back(ImportCoordinateLine(line, decimalSeparator));
        } catch (NotANumber& e) {
            e.setLineIndex(index);
            made.Failure = std::move(e);
        }
        ++index;
    });
    return made;
}

void ReadAutocogoFile(const std::string& fileName, char decimalSeparator,
                      std::vector<std::string>& lines) {
    LinesMade made = AutocogoLinesOf(fileName, decimalSeparator);
    lines.insert(lines.end(), made.Lines.begin(), made.Lines.end());
    if (made.Failure) throw *made.Failure;
}
