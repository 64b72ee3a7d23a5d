#pragma once
// Topcon GTS-200 series block dump (GTS-210, GTS-229 and the instruments
// that copy it). The transfer is a run of blocks: STX, 128 data characters,
// 4 check characters, ETX, usually LF; EOT ends it. The data parts joined in
// order are one text of items, each begun by "_" and a marker character;
// records run across block boundaries. This unit holds every fact of the
// format: the framing and its check, the items of a station and of a
// target, and the fixed columns of a "?" measurement.
//
// Lines are split at CR/LF, so a received block is one line (several where
// no LF follows ETX); a stored copy with the framing removed is one long
// line of data. The reader carries the unfinished item and record from one
// line to the next.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "LineReader.h"
#include "Observation.h"

// The sizes of a block's parts.
constexpr std::size_t kGtsDataSize = 128;
constexpr std::size_t kGtsCheckSize = 4;

// The check characters of `data` (128 characters) with counter digit
// `counter` ('0' to '9'): the digit, then the XOR of the data bytes and the
// digit as three decimal digits.
std::string GtsBlockCheck(std::string_view data, char counter);

// Whether `check` (4 characters) is the check of `data`.
bool GtsBlockCheckMatches(std::string_view data, std::string_view check);

// Whether `line` is one of the format's marked lines: a framed block (STX),
// the end of a transfer (EOT), or data that opens with a station or target.
bool IsGtsRecord(std::string_view line);

// The columns of a "?" measurement, counted after the "?": slope distance
// (sign, 8 digits, 3 implied decimals) and its unit letter, zenith angle
// (7 digits), horizontal reading (sign, 7 digits) and the angle letter
// ("d" DDDMMSS, "g" gon with 4 decimals), horizontal distance (sign, 8
// digits). Angles are given as DDD.MMSS or decimal gon values.
struct GtsMeasurement {
    double SlopeDistance = 0;
    bool Feet = false;
    double Zenith = 0;
    double Horizontal = 0;
    AngleUnit Angle = AngleUnit::DegreesSexagesimal;
    std::optional<double> HorizontalDistance;  // where its columns are there
};
enum class GtsMeasurementFault : std::uint8_t { None, CutShort, NotANumber, UnknownUnit };
GtsMeasurementFault ReadGtsMeasurement(std::string_view afterMark, GtsMeasurement& out);

// The instrument table's reader: stations ("_'" name, "_(" code, "_)"
// instrument height) and targets ("_+" name, "_ " measurement, "_*" code,
// "_," target height). A station stands on the coordinates a coordinate
// target of its name gave before, else at 0, 0, 0; there is no backsight,
// so readings are azimuths. A "?" target gives a point, a "<" target
// (angles only) none; a coordinate target ("_ x", "_ y", "_ z", 3 implied
// decimals) gives its point with x taken as the northing. Points are
// written easting, northing, height; lengths in the dump's unit, never
// converted, and a shot in the other unit is not computed. A record gives
// its point when its last item (the height) closes, when the next record
// opens, or at EOT. Points read from a block whose check failed, or that
// was cut short, are marked Doubtful and the line names the block.
std::unique_ptr<LineReader> MakeTopconGtsReader(char decimalSeparator,
                                                const ReadChoices& choices = {});
