#pragma once
// Sokkia SDR "08TP" coordinate records for the upload.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "PointRecord.h"

// `value` with four decimals, then spaces up to 16 characters. Never cut.
std::string FormatSdrNumber(Real value, char decimalSeparator);

// `text` trimmed, then spaces up to `width` characters. Never cut.
std::string PadRight(std::string_view text, std::size_t width);

// "08TP", the name right-aligned in 16, X, Y, Z by FormatSdrNumber and the
// code by PadRight(16). 84 characters when every field fits; no line break.
std::string ComposeUploadRecord(const PointRecord& point, char decimalSeparator);

// Reads every line of `receivedText` with ParseFreeLine and appends one record
// per point to `records`; blank lines are skipped. Throws NotANumber at the
// first line that fails, with that line's index; `records` then holds the
// records of the lines before.
void ConvertToUploadRecords(std::string_view receivedText, char decimalSeparator,
                            std::vector<std::string>& records);
