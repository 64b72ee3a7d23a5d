#pragma once
// The one table of instruments: what the window's "Instrument" group offers,
// what quorvane-cli's --instrument takes, which reader reads the lines, and
// what the angle file holds. A format is a unit in formats/ (its facts, its
// readers, its status reasons) and a row here.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "FixedFieldReader.h"
#include "LineReader.h"
#include "PointRecord.h"

struct Instrument {
    InstrumentKind Kind;  // also the item's index in the group
    const char* Caption;  // the group's item: "Sokkia"
    const char* CliWord;  // --instrument sokkia
    std::unique_ptr<LineReader> (*MakeReader)(char decimalSeparator, const ReadChoices& choices);
    // The fields of one line, for a format whose lines are points on their
    // own (no state from line to line); nullptr for the others.
    CutPointFields Fields;
    // "Save Ang File": the angle list of a dump; nullptr where the file is
    // left empty.
    std::string (*AngleList)(std::string_view receivedText);
    // Reads lines with no mark of their format (any line of four numbers, of
    // five commas): the "read as" hint names such an instrument only where
    // none with marked lines reads a point.
    bool LooseLines;
    // Whether `line` is one of the format's marked records: a point, a
    // set-up, an observation, or one not well formed. nullptr for a format
    // whose lines carry no mark of it (Pentax CSV).
    bool (*IsRecord)(std::string_view line);
    // The format's record tags that a reader of unmarked lines would take
    // for a point's name ("SS", "STN"), ended by nullptr; nullptr for none.
    const char* const* Tags;
    // The line settings its instruments are usually set to, as a hint
    // ("8 data bits, no parity, 1 stop bit"); nullptr where they vary.
    const char* UsualLine;
};

// Every instrument, in the order of the group (Kind 0, 1, ...).
std::span<const Instrument> Instruments();

// The row of `kind`; nullptr for a value the table does not hold.
const Instrument* FindInstrument(InstrumentKind kind);

// The caption of `kind`: "Sokkia", "Pentax CSV", "Zeiss R4", "Leica",
// "Nikon RAW", "Topcon", ..., "Trimble M5"; "" for a value outside the table.
const char* InstrumentCaption(InstrumentKind kind);

// A reader of `kind`'s lines in its first state, numbers read and written
// with `decimalSeparator`, what the dump leaves unsaid taken from `choices`;
// one that gives no points for a value outside the table.
std::unique_ptr<LineReader> MakeLineReader(InstrumentKind kind, char decimalSeparator,
                                           const ReadChoices& choices = {});

// The CLI words with their kinds' numbers, for help and messages:
// "sokkia (0), pentax (1), ... or trimble-m5 (8)" when `withIndex`, else
// "sokkia, pentax, zeiss, leica, nikon, topcon, geodimeter, topcon-gts or
// trimble-m5".
std::string InstrumentWordList(bool withIndex);
