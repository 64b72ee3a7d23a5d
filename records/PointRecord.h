#pragma once

#include <cstdint>
#include <string>

#include "NumberText.h"

// One surveyed point as read from a line. X, Y, Z are the line's three
// coordinates in the order the line gives them.
struct PointRecord {
    std::string Name;
    Real X = 0;
    Real Y = 0;
    Real Z = 0;
    std::string Code;
};

// The selected index of the "Instrument" group; Instruments.h holds each
// one's caption, CLI word and reader.
enum class InstrumentKind : std::uint16_t {
    Sokkia = 0,      // SDR "08" coordinate records in fixed 16-character columns
    PentaxCsv = 1,   // name,X,Y,Z,code
    ZeissR4 = 2,     // fixed columns, "x" or "X" in column 19
    Leica = 3,       // GSI words, or a free-form line read by ParseFreeLine
    NikonRaw = 4,    // comma-separated records, UP/MP/MC/CC/RE coordinates
    TopconText = 5,  // Topcon text raw (GTS-7 form): UNITS, STN, XYZ, BKB, BS/FS/SS
    Geodimeter = 6,  // Geodimeter/Trimble label=value
    TopconGts = 7,   // Topcon GTS-200 block dump
    TrimbleM5 = 8,   // Trimble M5
};
