#pragma once

#include <optional>
#include <string_view>

#include "FixedFieldReader.h"
#include "LineReader.h"
#include "PointRecord.h"

// Reads one received line on its own (no line before it) as a point by the
// format of `kind`: the first point the instrument's reader gives for it.
// Returns nullopt for a line that holds no point of that format, whose number
// field is not a number, or for a kind the instrument table does not hold.
std::optional<PointRecord> ParseInstrumentLine(std::string_view line, InstrumentKind kind,
                                               char decimalSeparator) noexcept;

// The texts of a line's fields, as the reader of `kind` cuts them before it
// reads the numbers: ParseInstrumentLine gives a record exactly when X, Y and
// Z are number texts, with Name and Code as these texts. The views point into
// `line`. Returns nullopt for a line that is not of the format, and always for
// the kinds whose lines are not fixed fields (Leica, Nikon RAW, Topcon).
std::optional<PointFields> InstrumentLineFields(std::string_view line,
                                                InstrumentKind kind) noexcept;

// The numbers of fields cut by InstrumentLineFields, as ParseInstrumentLine
// reads them; nullopt where one of X, Y, Z is not a number.
struct PointNumbers {
    Real X = 0, Y = 0, Z = 0;
};
std::optional<PointNumbers> ReadPointNumbers(const PointFields& fields,
                                             char decimalSeparator) noexcept;
