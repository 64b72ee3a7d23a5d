// For the COM port test under Wine: leaves PORT as a careless program would,
// with total read time-outs, a write multiplier, abort-on-error, DSR
// sensitivity and XON/XOFF on, then receives from it as the tool does into
// OUTPUT and prints the outcome. A receive that is whole shows that none of
// it reached the link.
//   leftover-port-settings PORT OUTPUT

#include <windows.h>

#include <fstream>
#include <iostream>

#include "SerialLink.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: leftover-port-settings PORT OUTPUT\n";
        return 2;
    }
    const std::string port = argv[1];
    HANDLE handle = CreateFileA(SerialDevicePath(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::cerr << "cannot open " << port << "\n";
        return 1;
    }
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = 20;
    t.ReadTotalTimeoutMultiplier = 1;
    t.ReadTotalTimeoutConstant = 50;
    t.WriteTotalTimeoutMultiplier = 1;
    t.WriteTotalTimeoutConstant = 10;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    const bool left = SetCommTimeouts(handle, &t) && GetCommState(handle, &dcb);
    dcb.fAbortOnError = TRUE;
    dcb.fDsrSensitivity = TRUE;
    dcb.fOutX = TRUE;
    dcb.fInX = TRUE;
    SetCommState(handle, &dcb);
    CloseHandle(handle);
    if (!left) {
        std::cerr << "cannot set " << port << "\n";
        return 1;
    }

    LinkSettings settings;
    settings.PortName = port;
    settings.BaudRate = 9600;
    std::ofstream out(argv[2], std::ios::binary);
    const LinkOutcome outcome = ReceiveDump(
        settings, "2", [&](std::string_view chunk) { out.write(chunk.data(), chunk.size()); });
    out.close();
    std::cout << LinkReportOf(outcome).Text() << "\n";
    return outcome.end == LinkEnd::Completed ? 0 : 1;
}
