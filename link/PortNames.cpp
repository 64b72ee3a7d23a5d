// The port list's rules, the same on every system: the Windows ports from
// the records SetupAPI and the registry give, and the port box's lines.

#include "PortNames.h"

#include <algorithm>
#include <map>

namespace {

// 3 for "COM3" (any case), 0 for anything else.
int ComNumber(const std::string& name) {
    if (name.size() < 4 || name.size() > 6) return 0;
    for (std::size_t i = 0; i < 3; ++i)
        if ((name[i] & ~0x20) != "COM"[i]) return 0;
    int number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        number = number * 10 + (name[i] - '0');
    }
    return name[3] == '0' || number > 255 ? 0 : number;
}

}  // namespace

std::vector<SerialDevice> WindowsSerialPorts(const std::vector<PortDeviceEntry>& devices,
                                             const std::vector<std::string>& serialComm) {
    std::map<int, std::string> com;             // number -> description
    std::map<std::string, std::string> others;  // name -> description
    auto add = [&](const std::string& name, const std::string& description) {
        if (name.empty()) return;
        std::string& slot = ComNumber(name) ? com[ComNumber(name)] : others[name];
        if (slot.empty()) slot = description;
    };
    for (const std::string& name : serialComm) add(name, "");
    for (const PortDeviceEntry& device : devices) {
        // The Ports class holds printer ports too: only what SERIALCOMM or
        // the COM name shows to be a serial port.
        if (ComNumber(device.portName) || others.count(device.portName))
            add(device.portName, device.friendlyName);
    }
    std::vector<SerialDevice> ports;
    for (const auto& [number, description] : com)
        ports.push_back({"COM" + std::to_string(number) + ":", description});
    for (const auto& [name, description] : others) ports.push_back({name + ":", description});
    return ports;
}

std::string PortItemText(const SerialDevice& device) {
    return device.description.empty() ? device.name : device.name + "  " + device.description;
}
