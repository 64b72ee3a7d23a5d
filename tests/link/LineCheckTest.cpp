// The line read back after the link has set it: what the port did not take of
// the operator's choice, in the operator's words, and the parity it had where
// the choice left parity to the port.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChosenLine.h"
#include "ScriptedPort.h"
#include "SerialLink.h"

namespace {

// The port's line: `parity` 'N', 'E', 'O', 'M' or 'S'; stopCode 0 one stop
// bit, 1 one and a half, 2 two.
SerialLineSettings Port(std::uint8_t byteSize, char parity, std::uint8_t stopCode,
                        bool rtsCts = false, bool xonOut = false, bool xonIn = false) {
    SerialLineSettings s;
    // The same rate as ChosenLine sets, so the rows never differ in baud and `notTaken` speaks
    // only of data bits, parity, stop bits and flow control.
    s.BaudRate = 9600;
    s.ByteSize = byteSize;
    s.StopBits = stopCode;
    // Three flags carry the parity: 'N' clears all of them, 'E' sets only this one, 'O' adds the
    // odd flag, 'S' adds the mark/space flag and 'M' adds both. Another letter would pass as even.
    s.ParityEnabled = parity != 'N';
    s.ParityOdd = parity == 'O' || parity == 'M';
    s.ParityMarkSpace = parity == 'M' || parity == 'S';
    s.RtsCtsFlow = rtsCts;
    s.XonXoffOut = xonOut;
    s.XonXoffIn = xonIn;
    return s;
}

// `chosen` and `got` go into CheckLine, and the three texts after them are what it must answer.
// Stop bits are counted in `chosen` but coded in `got`: 1 in ChosenLine matches code 0 in Port.
struct CheckRow {
    const char* name;
    LinkSettings chosen;
    SerialLineSettings got;
    // Empty when the port took everything; otherwise the refused choices, joined by commas in the
    // order data bits, parity, stop bits, flow control.
    const char* notTaken;
    // Filled only where the choice was AsPort, and then "none" is an answer too; with a parity
    // chosen outright it stays empty, even if the port has another.
    const char* portParity;
    // Describes what the port has, not what was chosen, so it differs from the choice wherever
    // `notTaken` has an entry.
    const char* line;
};
// GoogleTest finds this by argument lookup and shows the row's name in a failure rather than the
// raw bytes of the struct.
void PrintTo(const CheckRow& row, std::ostream* out) { *out << row.name; }

class LineCheckTest : public ::testing::TestWithParam<CheckRow> {};

TEST_P(LineCheckTest, NamesWhatThePortDidNotTake) {
    const CheckRow& row = GetParam();
    const LineCheck check = CheckLine(row.chosen, row.got);
    EXPECT_TRUE(check.known);
    EXPECT_EQ(check.notTaken, row.notTaken);
    EXPECT_EQ(check.portParity, row.portParity);
    EXPECT_EQ(check.line, row.line);
}

// A pseudo-terminal keeps the odd flag without parity on: that is none.
SerialLineSettings OddFlagWithoutParity() {
    // Port() sets the odd flag only together with the enable flag, so this combination has to be
    // made by hand.
    SerialLineSettings s = Port(8, 'N', 0);
    s.ParityOdd = true;
    return s;
}

using P = LinkParity;
using F = LinkFlow;

// Flow control counts as taken only on an exact match. With XON/XOFF working one way only, or
// RTS/CTS joined by XON/XOFF, the choice is listed as not taken, while `line` still names each
// kind that is on.
const CheckRow kCheckRows[] = {
    {"AllTaken", ChosenLine(7, P::Even, 2, F::RtsCts), Port(7, 'E', 2, true), "", "",
     "7E2 RTS/CTS"},
    {"AllTakenXonXoff", ChosenLine(8, P::None, 1, F::XonXoff), Port(8, 'N', 0, false, true, true),
     "", "", "8N1 XON/XOFF"},
    // A pseudo-terminal: stop bits and flow control, never parity or 7 bits.
    {"PseudoTerminal7E2RtsCts", ChosenLine(7, P::Even, 2, F::RtsCts), Port(8, 'N', 2, true),
     "7 data bits, even parity", "", "8N2 RTS/CTS"},
    {"OddFlagWithoutParity", ChosenLine(8, P::Odd, 1), OddFlagWithoutParity(), "odd parity", "",
     "8N1"},
    // Windows keeps another program's record when it refuses one field.
    {"AnotherProgramsLineKept", ChosenLine(7, P::Even, 2, F::XonXoff), Port(8, 'N', 0),
     "7 data bits, even parity, 2 stop bits, XON/XOFF flow control", "", "8N1"},
    {"RtsCtsNotTaken", ChosenLine(8, P::None, 1, F::RtsCts), Port(8, 'N', 0),
     "RTS/CTS flow control", "", "8N1"},
    {"OneStopBitNotTaken", ChosenLine(8, P::None, 1), Port(8, 'N', 2), "1 stop bit", "", "8N2"},
    {"OneAndAHalfStopBitsIsNotOne", ChosenLine(8, P::None, 1), Port(8, 'N', 1), "1 stop bit", "",
     "8N1.5"},
    {"EightDataBitsNotTaken", ChosenLine(8, P::None, 1), Port(7, 'N', 0), "8 data bits", "", "7N1"},
    // Flow control or parity that the port keeps on: "none" is not taken.
    {"NoFlowControlNotTaken", ChosenLine(8, P::None, 1), Port(8, 'N', 0, true), "no flow control",
     "", "8N1 RTS/CTS"},
    {"NoParityNotTaken", ChosenLine(8, P::None, 1), Port(8, 'E', 0), "no parity", "", "8E1"},
    {"OddIsNotEven", ChosenLine(8, P::Even, 1), Port(8, 'O', 0), "even parity", "", "8O1"},
    {"SpaceIsNotEven", ChosenLine(7, P::Even, 1), Port(7, 'S', 0), "even parity", "", "7S1"},
    {"HalfOfXonXoff", ChosenLine(8, P::None, 1, F::XonXoff), Port(8, 'N', 0, false, true, false),
     "XON/XOFF flow control", "", "8N1 XON/XOFF"},
    {"BothFlowControlsForRtsCts", ChosenLine(8, P::None, 1, F::RtsCts),
     Port(8, 'N', 0, true, true, true), "RTS/CTS flow control", "", "8N1 RTS/CTS XON/XOFF"},
    // Parity as the port has it is named, never refused.
    {"PortsOwnEven", ChosenLine(8, P::AsPort, 1), Port(8, 'E', 0), "", "even", "8E1"},
    {"PortsOwnNone", ChosenLine(8, P::AsPort, 1), Port(8, 'N', 0), "", "none", "8N1"},
    {"PortsOwnMark", ChosenLine(8, P::AsPort, 1), Port(8, 'M', 0), "", "mark", "8M1"},
    {"PortsOwnOddWithout7Bits", ChosenLine(7, P::AsPort, 2), Port(8, 'O', 2), "7 data bits", "odd",
     "8O2"},
};

// The row's name becomes part of the test's name, so it must be unique and hold no spaces or
// punctuation. These run as Lines/LineCheckTest, which lets the plain TESTs below share the suite
// name without a clash of fixtures.
INSTANTIATE_TEST_SUITE_P(Lines, LineCheckTest, ::testing::ValuesIn(kCheckRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineCheckTest, ButtonNamesThePortsParityOnlyWhereTheChoiceLeftItToThePort) {
    LineCheck check;
    // A check that has read nothing adds no parenthesis; the dash stands for parity left to the
    // port.
    EXPECT_EQ(LineSettingsText(ChosenLine(8, LinkParity::AsPort, 1), check), "8-1");
    check = CheckLine(ChosenLine(8, LinkParity::AsPort, 1), Port(8, 'E', 0));
    EXPECT_EQ(LineSettingsText(ChosenLine(8, LinkParity::AsPort, 1), check),
              "8-1 (even, as the port had it)");
    check =
        CheckLine(ChosenLine(8, LinkParity::AsPort, 2, LinkFlow::RtsCts), Port(8, 'N', 2, true));
    EXPECT_EQ(LineSettingsText(ChosenLine(8, LinkParity::AsPort, 2, LinkFlow::RtsCts), check),
              "8-2 RTS/CTS (none, as the port had it)");
    // The port stayed at 8N1, yet the text remains 7E1: it shows the operator's choice, and the
    // difference is told by `notTaken` alone.
    check = CheckLine(ChosenLine(7, LinkParity::Even, 1), Port(8, 'N', 0));
    EXPECT_EQ(LineSettingsText(ChosenLine(7, LinkParity::Even, 1), check), "7E1");
}

TEST(LineCheckTest, ShorterTextsForANarrowPlaceAndTheWords) {
    const LinkSettings asPort = ChosenLine(8, LinkParity::AsPort, 1, LinkFlow::XonXoff);
    const LineCheck check = CheckLine(asPort, Port(8, 'O', 0, false, true, true));
    // Ordered from longest to shortest, so a caller can take the first that fits; the last leaves
    // out the port's parity altogether.
    EXPECT_EQ(LineSettingsTexts(asPort, check),
              (std::vector<std::string>{"8-1 XON/XOFF (odd, as the port had it)",
                                        "8-1 XON/XOFF (odd)", "8-1 XON/XOFF"}));
    // With no parity read back there is nothing to shorten, so one text remains rather than three
    // equal ones.
    EXPECT_EQ(LineSettingsTexts(asPort, LineCheck()), std::vector<std::string>{"8-1 XON/XOFF"});
    EXPECT_EQ(LineSettingsWords(asPort, check),
              "8 data bits, parity as the port has it (odd), 1 stop bit, XON/XOFF flow control");
    const LinkSettings even = ChosenLine(8, LinkParity::Even, 1);
    EXPECT_EQ(LineSettingsTexts(even, CheckLine(even, Port(8, 'E', 0))),
              std::vector<std::string>{"8E1"});
}

TEST(LineCheckTest, LineInWords) {
    // Without a check the words say that parity is the port's but cannot say which.
    EXPECT_EQ(LineSettingsWords(LinkSettings()),
              "8 data bits, parity as the port has it, 1 stop bit, no flow control");
    EXPECT_EQ(LineSettingsWords(ChosenLine(7, LinkParity::Even, 2, LinkFlow::RtsCts)),
              "7 data bits, even parity, 2 stop bits, RTS/CTS flow control");
    EXPECT_EQ(LineSettingsWords(ChosenLine(8, LinkParity::None, 1, LinkFlow::XonXoff)),
              "8 data bits, no parity, 1 stop bit, XON/XOFF flow control");
}

// ---- the set-up reads the line back -----------------------------------------

TEST(LineReadBackTest, WhatThePortDroppedIsNamed) {
    ScriptedPort port;
    // Stop bits and flow control pass through untouched, which is why 2 and RTS/CTS survive in the
    // line below.
    port.keepsOnly = [](SerialLineSettings& s) {
        s.ByteSize = 8;
        s.ParityEnabled = false;
    };
    const LineCheck check =
        SetUpLinkPort(port, ChosenLine(7, LinkParity::Even, 2, LinkFlow::RtsCts), 5);
    EXPECT_TRUE(check.known);
    EXPECT_EQ(check.notTaken, "7 data bits, even parity");
    EXPECT_EQ(check.line, "8N2 RTS/CTS");
}

TEST(LineReadBackTest, ARefusedRecordLeavesThePortsOwnLine) {
    ScriptedPort port;
    port.portLine = Port(8, 'N', 0, false, true, true);
    port.refusesLine = true;
    const LineCheck check = SetUpLinkPort(port, ChosenLine(7, LinkParity::Odd, 1), 5);
    // The whole record was refused, but one stop bit is not listed because the port already had
    // it: the comparison is with the line as it stands, not with whether the call succeeded.
    EXPECT_EQ(check.notTaken, "7 data bits, odd parity, no flow control");
    EXPECT_EQ(check.line, "8N1 XON/XOFF");
}

TEST(LineReadBackTest, PortsOwnParityAfterAnotherProgramsSession) {
    ScriptedPort port;
    port.portLine = Port(7, 'E', 0);
    // Given only a baud rate, the set-up uses the default choice. Data bits go from 7 to 8 and
    // even parity stays, hence 7E1 becomes 8E1.
    const LineCheck check = SetUpLinkPort(port, 9600, 5);
    EXPECT_EQ(check.notTaken, "");
    EXPECT_EQ(check.portParity, "even");
    EXPECT_EQ(check.line, "8E1");
}

TEST(LineReadBackTest, APortThatCannotTellKnowsNothing) {
    ScriptedPort port;
    port.tellsLine = false;
    const LineCheck check = SetUpLinkPort(port, ChosenLine(7, LinkParity::Even, 2), 5);
    // Here the empty texts mean that nothing could be compared, not that all was taken, so `known`
    // has to be looked at before `notTaken`.
    EXPECT_FALSE(check.known);
    EXPECT_EQ(check.notTaken, "");
    EXPECT_EQ(check.portParity, "");
    // The link goes on: the time-outs are set all the same.
    EXPECT_EQ(port.timeouts.ReadIntervalTimeout, 5000u);
}

}  // namespace
