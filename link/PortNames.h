#pragma once
// The serial ports of this machine, for the port box and `quorvane-cli ports`.

#include <string>
#include <vector>

// One port as offered: the name that opens it and what the system calls the
// device behind it.
struct SerialDevice {
    std::string name;         // "COM3:", "/dev/ttyUSB0": goes to the port box as it stands
    std::string description;  // "USB-SERIAL CH340 (COM3)"; empty when the system has none

    bool operator==(const SerialDevice&) const = default;
};

// POSIX (PortNamesPosix.cpp): USB-serial adapters by their stable names under
// <devRoot>/serial/by-id, then <devRoot>/ttyUSB* and <devRoot>/ttyACM* that
// no such name points to, each group sorted by name (ttyUSB2 before
// ttyUSB10). Full paths.
// Windows (PortNamesWin32.cpp): the ports the system has
// (HARDWARE\DEVICEMAP\SERIALCOMM) but COM1 to COM9, written "COM10:",
// sorted by number; `devRoot` is not used.
std::vector<std::string> ListSerialDevices(const std::string& devRoot = "/dev");

// The ports with their descriptions, looked up afresh on every call.
// POSIX: the devices of ListSerialDevices, each described by the product name
// its USB adapter reports (UsbProductName). Windows: every COM port the
// system has, COM1 to COM9 too, described by Device Manager's name for it
// (WindowsSerialPorts over SetupAPI's Ports class and SERIALCOMM).
std::vector<SerialDevice> ListSerialPorts(const std::string& devRoot = "/dev",
                                          const std::string& sysRoot = "/sys");

// POSIX only: the product name that the USB device behind the tty `device` (a path such
// as "/dev/ttyUSB0" or a link to it) reports, as the kernel shows it under
// <sysRoot>/class/tty/<tty>/device and the folders above; empty when it is no
// USB device or names none.
std::string UsbProductName(const std::string& device, const std::string& sysRoot = "/sys");

// One device of the Ports class as SetupAPI gives it.
struct PortDeviceEntry {
    std::string portName;      // the "PortName" value of its device key: "COM3", "LPT1"
    std::string friendlyName;  // its friendly name: "USB-SERIAL CH340 (COM3)"
};

// The COM ports among `devices`, together with the port names `serialComm`
// (the data of SERIALCOMM's values, "COM5"), each once: "COM1:" to "COM255:"
// in number order, then other names ("CNCA0:") in name order; each described
// by its device's friendly name where there is one.
std::vector<SerialDevice> WindowsSerialPorts(const std::vector<PortDeviceEntry>& devices,
                                             const std::vector<std::string>& serialComm);

// The port box's line for `device`: its name, then its description.
std::string PortItemText(const SerialDevice& device);
