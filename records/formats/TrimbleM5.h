#pragma once
// Trimble M5 (Trimble M3, 3300, Zeiss Elta and Rec 500; also DiNi levels):
// lines of 119 characters, blocks separated by "|": "For M5", the address
// ("Adr 00032"), the type ("PI1".."PI0" point identification, "TI" text)
// with the information block, three value blocks of a type ("SD", "Hz",
// "Y", ...), a right-aligned value and a unit ("m", "ft", "DMS", "gon",
// "grd", "DEG", "mil"), and a last column blank or "e" where the instrument
// marks the line as in error. This unit holds every fact of the format: the
// blocks, the types and units, the roles of the information block, the
// coordinate lines and the shots, and its status reasons.
//
// The blocks are read between the "|" separators, trimmed, so a line padded
// otherwise than by the columns is read all the same (and the status words
// say so). Values are written with "." whatever the locale.

#include <memory>
#include <optional>
#include <string_view>

#include "LineReader.h"
#include "NumberField.h"
#include "Observation.h"

// Whether `line` is an M5 line: "For M5" then "|" (blanks may stand between).
bool IsTrimbleM5Record(std::string_view line);

// One value block: its type ("SD", "Hz", "V1", "Y", "th", ...; empty for a
// blank block), its value as written and as a number, and its unit ("" where
// none is written).
struct M5Block {
    std::string_view Type, ValueText, Unit;
    NumberField Value;
};

// An M5 line's blocks. Name is the information block's last word (the point
// number, right-aligned), Role the one-letter role before it ('S' station,
// 'A'/'B' reference point; 0 for none), Code the other words of a PI
// line's information block; Info the whole information block, trimmed.
struct M5Line {
    std::string_view Type;  // "PI1", "TI", ...
    std::string_view Info, Name, Code;
    char Role = 0;
    M5Block Blocks[3];
    bool Error = false;    // "e" in the last column
    bool Columns = false;  // the line is of 119 characters, blocks where the columns put them
    // The block of type `type`, or nullptr.
    const M5Block* Find(std::string_view type) const;
    bool IsPoint() const { return Type.substr(0, 2) == "PI"; }
    bool IsText() const { return Type == "TI"; }
};

enum class M5LineFault { None, NotM5, BlocksMissing };

// Reads the blocks of `line` into `out`; NotM5 for a line that is no M5
// line, BlocksMissing for one with fewer than three value blocks. Views
// into `line`.
M5LineFault ReadM5Line(std::string_view line, M5Line& out);

// The angle unit an M5 unit text names ("DMS" DDD.MMSS, "gon" and "grd",
// "DEG" decimal degrees, "mil"); nullopt for another.
std::optional<AngleUnit> M5AngleUnit(std::string_view unit);

// The instrument table's reader. A PI line of Y and X (and Z) is a point: X
// the M5 Y (easting), Y the M5 X (northing), Z 0 where it has none. A line
// of role S (or the first PI line after "TI KN STAT") is the station too; a
// role S line of Z alone stands on the point of its name given before.
// Shots (SD, Hz, V1; or HD, Hz and h or Z) are computed from the station
// with the target and instrument heights (th, ih) in force, Hz taken as an
// azimuth, each on its own line. A Y/X/Z line of the point of the shot just
// before is the instrument's own result for it: no second point, and not
// read where it lies more than 0.05 m from the shot's. A shot of an A or B reference
// point of known coordinates is checked against them and gives no point.
// The operator's angle unit stands in for a unit the dump does not write,
// before any angle names one. A line marked "e", or with fewer than three
// value blocks, is not read.
std::unique_ptr<LineReader> MakeTrimbleM5Reader(char decimalSeparator,
                                                const ReadChoices& choices = {});
