#pragma once
// Texts of the time-out box that neither the receive nor the send takes, with
// the message each gives: the link, the window and the command-line tool all
// refuse them before the port is opened.

struct BadTimeOut {
    const char* text;
    const char* message;
};

inline constexpr BadTimeOut kBadTimeOuts[] = {
    {"abc", "'abc' is not a valid integer value"},
    {"", "'' is not a valid integer value"},
    {"1.5", "'1.5' is not a valid integer value"},
    {"99999999999", "'99999999999' is not a valid integer value"},
    {"0", "Time-out of 0 seconds is out of range: give whole seconds from 1 to 4294967"},
    {"-1", "Time-out of -1 seconds is out of range: give whole seconds from 1 to 4294967"},
    {"4294968",
     "Time-out of 4294968 seconds is out of range: give whole seconds from 1 to 4294967"},
    {"2147483647",
     "Time-out of 2147483647 seconds is out of range: give whole seconds from 1 to 4294967"},
};
