#pragma once
// The upload conversion: a coordinate list turned into Sokkia SDR "08TP"
// records (ComposeUploadRecord in formats/SokkiaSdr.h).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "PointRecord.h"

// Reads every line of `receivedText` with ParseFreeLine and appends one record
// per point to `records`; blank lines are skipped. Throws NotANumber at the
// first line that fails, with that line's index; `records` then holds the
// records of the lines before.
void ConvertToUploadRecords(std::string_view receivedText, char decimalSeparator,
                            std::vector<std::string>& records);

// The same as a value: the records of the lines up to the first that fails,
// and that failure. Throws nothing of what the lines hold.
LinesMade UploadRecordsOf(std::string_view receivedText, char decimalSeparator);
