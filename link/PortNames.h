#pragma once
// The serial devices of this machine, for the port box.

#include <string>
#include <vector>

// POSIX (PortNames.cpp): USB-serial adapters by their stable names under
// <devRoot>/serial/by-id, then <devRoot>/ttyUSB* and <devRoot>/ttyACM* that
// no such name points to, each group sorted by name (ttyUSB2 before
// ttyUSB10). Full paths.
// Windows (PortNamesWin32.cpp): the ports the system has
// (HARDWARE\DEVICEMAP\SERIALCOMM) but COM1 to COM9, written "COM10:",
// sorted by number; `devRoot` is not used.
std::vector<std::string> ListSerialDevices(const std::string& devRoot = "/dev");
