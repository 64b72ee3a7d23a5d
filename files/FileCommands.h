#pragma once
// The file work of the link panel's save and import commands. Each takes the
// received lines as the text area holds them (lines separated by CR LF, LF or
// CR) and a file name, writes the whole file or nothing, and throws FileError
// (or NotANumber for the import) with a message for the operator. The
// coordinate file and the DXF also take the lines in blocks (a dump read from
// a file a block at a time) and convert several blocks at once.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "LineBlocks.h"
#include "LineTally.h"
#include "PointRecord.h"

// "Save Coord File": "%s,%0.3f,%0.3f,%0.3f,%s,%s" CR LF per point that the
// reader of `kind` finds, the lines read in order. Zero bytes when none.
// Returns the number of points written.
std::size_t SaveCoordFile(const std::string& fileName, std::string_view receivedText,
                          InstrumentKind kind, char decimalSeparator);
// With `tally`, also counts there what the lines gave, as TallyPoints does
// (the CLI's status words), while the blocks are converted.
std::size_t SaveCoordFile(const std::string& fileName, LineBlocks& receivedLines,
                          InstrumentKind kind, char decimalSeparator, LineTally* tally = nullptr);

// "Save DXF File": a POINT and the Name, Height and Code TEXTs per point. The
// blocks version takes the lines in blocks of at most an eighth of
// LineBlocks::kBlockSize (LimitBlockSize), a drawing being eight times its dump.
// Returns the number of points drawn.
std::size_t SaveDxfFile(const std::string& fileName, std::string_view receivedText,
                        InstrumentKind kind, char decimalSeparator);
std::size_t SaveDxfFile(const std::string& fileName, LineBlocks& receivedLines, InstrumentKind kind,
                        char decimalSeparator, LineTally* tally = nullptr);

// "Save Raw File": the text exactly as given.
void SaveRawFile(const std::string& fileName, std::string_view receivedText);

// The bytes of the angle list of the instrument `currentInstrument` (the
// instrument table's AngleList): Pentax CSV's (PentaxAngleList), empty for
// every other instrument.
std::string AngleListText(std::string_view receivedText, std::uint16_t currentInstrument);

// "Save Ang File": AngleListText written to the file.
void SaveAngFile(const std::string& fileName, std::string_view receivedText,
                 std::uint16_t currentInstrument);

// "Read Autocogo file": appends one line per line of the file to `lines`.
// Throws FileError when the file cannot be opened or read, NotANumber at the
// first line whose number does not convert, with that line's index; `lines`
// then holds the lines made before it.
void ReadAutocogoFile(const std::string& fileName, char decimalSeparator,
                      std::vector<std::string>& lines);

// The same as a value: the lines made up to the first line that does not
// convert, and that failure. Throws FileError when the file cannot be read.
LinesMade AutocogoLinesOf(const std::string& fileName, char decimalSeparator);
// The same for a text already read (standard input).
LinesMade AutocogoLinesOfText(std::string_view text, char decimalSeparator);
