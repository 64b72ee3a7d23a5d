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

// The selected index of the "Instrument" group.
enum class InstrumentKind : std::uint16_t {
    Sokkia = 0,     // SDR "08TP" records in fixed 16-character columns
    PentaxCsv = 1,  // name,X,Y,Z,code
    ZeissR4 = 2,    // fixed columns, "x" in column 19
    Leica = 3,      // free-form line, read by ParseFreeLine
};

// The instrument group's caption of `kind`: "Sokkia", "Pentax CSV", "Zeiss R4",
// "Leica"; "" for a value outside the group.
constexpr const char* InstrumentCaption(InstrumentKind kind) {
    switch (kind) {
        case InstrumentKind::Sokkia:
            return "Sokkia";
        case InstrumentKind::PentaxCsv:
            return "Pentax CSV";
        case InstrumentKind::ZeissR4:
            return "Zeiss R4";
        case InstrumentKind::Leica:
            return "Leica";
    }
    return "";
}
