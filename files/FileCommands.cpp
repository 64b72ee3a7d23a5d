#include "FileCommands.h"

#include <cmath>
#include <cstring>

#include "ConvertInOrder.h"
#include "ImportLine.h"
#include "InstrumentLine.h"
#include "NumberText.h"
#include "OutputFile.h"
#include "TextLines.h"
#include "UDxf.h"

namespace {

// Room for an SDR point's line: name and code, three coordinates of a column
// each, the commas and CR LF.
constexpr std::size_t kSdrLineRoom = 5 * 16 + 5 + 2;

// The coordinate file's line of an SDR point, written straight from its
// 16-character columns to `at`; nullptr where a column is not as
// PutFixedFromColumn16 takes it, or the line no "08TP" record.
char* PutSdrLine(char* at, std::string_view text, char decimalSeparator) {
    if (text.size() < 68 || text.compare(0, 4, "08TP") != 0) return nullptr;
    const char* const columns = text.data();
    char* w = ByteBuffer::Put(at, Trimmed(text.substr(4, 16)));
    *w++ = ',';
    for (const std::size_t column : {20, 36, 52}) {
        w = PutFixedFromColumn16(w, columns + column, 3, decimalSeparator);
        if (w == nullptr) return nullptr;
        *w++ = ',';
    }
    w = ByteBuffer::Put(w, Trimmed(text.substr(68, 16)));
    std::memcpy(w, ",\r\n", 3);
    return w + 3;
}

// The coordinate file's lines of the points in `lines`, put in `out`.
void CoordLines(std::string_view lines, InstrumentKind kind, char decimalSeparator,
                ByteBuffer& out) {
    std::string line;  // the long way's line, reused
    const bool fixedFields = kind != InstrumentKind::Leica;
    ForEachLine(lines, [&](std::string_view text) {
        if (kind == InstrumentKind::Sokkia) {
            if (char* const end = PutSdrLine(out.Room(kSdrLineRoom), text, decimalSeparator)) {
                out.Done(end);
                return;
            }
        }
        if (fixedFields) {
            // The coordinates written from their own texts: no value read, no
            // value formatted. A text the short way cannot take (an exponent,
            // more than 18 digits, not a number) goes the long way below.
            const auto f = InstrumentLineFields(text, kind);
            if (!f) return;
            char* w = out.Room(f->Name.size() + f->X.size() + f->Y.size() + f->Z.size() +
                               f->Code.size() + 3 * kFixedFromTextRoom + 8);
            w = ByteBuffer::Put(w, f->Name);
            *w++ = ',';
            w = PutFixedFromText(w, f->X, 3, decimalSeparator);
            if (w != nullptr) {
                *w++ = ',';
                w = PutFixedFromText(w, f->Y, 3, decimalSeparator);
            }
            if (w != nullptr) {
                *w++ = ',';
                w = PutFixedFromText(w, f->Z, 3, decimalSeparator);
            }
            if (w != nullptr) {
                *w++ = ',';
                w = ByteBuffer::Put(w, f->Code);
                out.Done(ByteBuffer::Put(w, ",\r\n"));
                return;
            }
        }
        const auto point = ParseInstrumentLine(text, kind, decimalSeparator);
        if (!point) return;
        line.assign(point->Name);
        for (const Real value : {point->X, point->Y, point->Z}) {
            line += ',';
            AppendFixed(line, value, 3, decimalSeparator);
        }
        line += ',';
        line += point->Code;
        line += ",\r\n";
        out.Append(line);
    });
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

// The DXF entities of the points in `lines`, added to `dxf`.
void DxfPoints(std::string_view lines, InstrumentKind kind, char decimalSeparator,
               DxfEntities& dxf) {
    std::string height;
    ForEachLine(lines, [&](std::string_view text) {
        // The label shows the height as read, not as rounded to a double:
        // written from the height's own text where the short way takes it.
        height.clear();
        if (kind != InstrumentKind::Leica) {
            const auto fields = InstrumentLineFields(text, kind);
            if (!fields) return;
            const auto numbers = ReadPointNumbers(*fields, decimalSeparator);
            if (!numbers || !FitsDrawing(numbers->X, numbers->Y, numbers->Z)) return;
            if (!AppendFixedFromText(height, fields->Z, 3, decimalSeparator))
                AppendFixed(height, numbers->Z, 3, decimalSeparator);
            AddDxfPoint(dxf, fields->Name, numbers->X, numbers->Y, numbers->Z, height,
                        fields->Code);
            return;
        }
        const auto point = ParseInstrumentLine(text, kind, decimalSeparator);
        if (!point || !FitsDrawing(point->X, point->Y, point->Z)) return;
        AppendFixed(height, point->Z, 3, decimalSeparator);
        AddDxfPoint(dxf, point->Name, point->X, point->Y, point->Z, height, point->Code);
    });
}

// Blocks of a single block's size are converted where they are: a thread
// would cost more than it saves.
unsigned ThreadsFor(const LineBlocks& lines) {
    return lines.IsSingleBlock() ? 0 : ConversionThreads();
}

}  // namespace

void SaveCoordFile(const std::string& fileName, LineBlocks& receivedLines, InstrumentKind kind,
                   char decimalSeparator) {
    OutputFile file(fileName);
    ConvertInOrder<LineBlock, ByteBuffer>(
        ThreadsFor(receivedLines), [&](LineBlock& block) { return receivedLines.Next(block); },
        [&](const LineBlock& block, ByteBuffer& out) {
            out.Clear();
            CoordLines(block.lines, kind, decimalSeparator, out);
        },
        [&](const ByteBuffer& out) { file.Write(out.bytes()); });
    file.Commit();
}

void SaveCoordFile(const std::string& fileName, std::string_view receivedText, InstrumentKind kind,
                   char decimalSeparator) {
    LineBlocks lines = LineBlocks::OfText(receivedText);
    SaveCoordFile(fileName, lines, kind, decimalSeparator);
}

void SaveDxfFile(const std::string& fileName, LineBlocks& receivedLines, InstrumentKind kind,
                 char decimalSeparator) {
    // A block's drawing is about eight times the block: an eighth of the
    // usual block keeps each within a MiB, which the cache holds.
    receivedLines.LimitBlockSize(LineBlocks::kBlockSize / 8);
    mDxf dxf;
    dxf.BeginFile(fileName);
    ConvertInOrder<LineBlock, DxfEntities>(
        ThreadsFor(receivedLines), [&](LineBlock& block) { return receivedLines.Next(block); },
        [&](const LineBlock& block, DxfEntities& entities) {
            entities.Clear();
            DxfPoints(block.lines, kind, decimalSeparator, entities);
        },
        [&](const DxfEntities& entities) { dxf.AddEntities(entities); });
    dxf.EndFile();
}

void SaveDxfFile(const std::string& fileName, std::string_view receivedText, InstrumentKind kind,
                 char decimalSeparator) {
    LineBlocks lines = LineBlocks::OfText(receivedText);
    SaveDxfFile(fileName, lines, kind, decimalSeparator);
}

void SaveRawFile(const std::string& fileName, std::string_view receivedText) {
    WriteWholeFile(fileName, receivedText);
}

std::string AngleListText(std::string_view receivedText, std::uint16_t currentInstrument) {
    std::string list;
    if (currentInstrument != static_cast<std::uint16_t>(InstrumentKind::PentaxCsv)) return list;
    std::size_t index = 0;
    ForEachLine(receivedText, [&](std::string_view line) {
        // The first two lines of a Pentax dump are its header.
        if (index++ < 2) return;
        const std::string_view tag = line.size() > 4 ? line.substr(4, 3) : std::string_view();
        // From column 9 up to, not including, the closing character.
        const std::string_view field =
            line.size() > 9 ? line.substr(8, line.size() - 9) : std::string_view();
        const std::string_view tail = field.size() > 16 ? field.substr(field.size() - 16) : field;
        list += Trimmed(tail);
        list += "   ";
        if (tag == "PPD") list += "\r\n";
    });
    return list;
}

void SaveAngFile(const std::string& fileName, std::string_view receivedText,
                 std::uint16_t currentInstrument) {
    WriteWholeFile(fileName, AngleListText(receivedText, currentInstrument));
}

void ReadAutocogoFile(const std::string& fileName, char decimalSeparator,
                      std::vector<std::string>& lines) {
    ReadAutocogoText(ReadWholeFile(fileName), decimalSeparator, lines);
}

void ReadAutocogoText(std::string_view text, char decimalSeparator,
                      std::vector<std::string>& lines) {
    std::size_t index = 0;
    ForEachLine(text, [&](std::string_view line) {
        try {
            lines.push_back(ImportCoordinateLine(line, decimalSeparator));
        } catch (NotANumber& e) {
            e.setLineIndex(index);
            throw;
        }
        ++index;
    });
}
