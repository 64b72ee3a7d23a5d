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

// "08TP", `name` right-aligned in 16 columns, then `x`, `y`, `z` and `code` as
// given, each followed by spaces up to 16 characters. A longer field is
// written whole and moves the columns after it. No line break.
std::string ComposeSdrRecord(std::string_view name, std::string_view x, std::string_view y,
                             std::string_view z, std::string_view code);

// ComposeSdrRecord of the name, X, Y, Z with four decimals and the code
// trimmed. 84 characters when every field fits; no line break.
std::string ComposeUploadRecord(const PointRecord& point, char decimalSeparator);

// Reads every line of `receivedText` with ParseFreeLine and appends one record
// per point to `records`; blank lines are skipped. Throws NotANumber at the
// first line that fails, with that line's index; `records` then holds the
// records of the lines before.
void ConvertToUploadRecords(std::string_view receivedText, char decimalSeparator,
                            std::vector<std::string>& records);

// The same as a value: the records of the lines up to the first that fails,
// and that failure. Throws nothing of what the lines hold.
LinesMade UploadRecordsOf(std::string_view receivedText, char decimalSeparator);
