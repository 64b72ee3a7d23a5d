#pragma once
// The line a test chooses for the link: 9600 baud and the settings given.

#include <cstdint>

#include "SerialLink.h"

inline LinkSettings ChosenLine(std::uint8_t dataBits, LinkParity parity, std::uint8_t stopBits,
                               LinkFlow flow = LinkFlow::None) {
    LinkSettings s;
    s.BaudRate = 9600;
    s.DataBits = dataBits;
    s.Parity = parity;
    s.StopBits = stopBits;
    s.Flow = flow;
    return s;
}
