// The serial ports Windows knows: the registry key the serial drivers fill
// (HARDWARE\DEVICEMAP\SERIALCOMM, one value per port, its data the port's
// name "COM3"), and SetupAPI's Ports class for the names Device Manager
// shows ("USB-SERIAL CH340 (COM3)").

// clang-format off
#include <windows.h>
#include <setupapi.h>
// clang-format on

#include <algorithm>
#include <set>

#include "PortNames.h"
#include "TextWin32.h"

namespace {

// "COM10" after "COM2".
bool NaturalLess(const std::string& a, const std::string& b) {
    // Comparing lengths first orders the numbers only because the names share the form "COM<n>:",
    // so "COM11:" (6 characters) comes before "COM100:" (7).
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

// The Ports (COM & LPT) device class.
const GUID kPortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// A string of up to 255 characters from a registry value's data.
std::string Utf8FromData(const wchar_t* data, DWORD bytes) {
    // Registry string data may or may not include its terminator, so the text is built from the
    // byte count and any NULs at the end are taken off.
    std::wstring text(data, bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return Utf8FromWide(text);
}

std::vector<std::string> SerialCommPorts() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    std::vector<std::string> ports;
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        // Counted in characters, while dataSize below is in bytes. The call overwrites both with
        // what it stored, so they are set afresh for each value.
        DWORD valueNameLength = 256;
        wchar_t data[256] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, valueName, &valueNameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS) break;
        // A value that is not a plain string, or does not fit the buffers, is passed over and the
        // next index tried.
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        const std::string port = Utf8FromData(data, dataSize);
        if (!port.empty()) ports.push_back(port);
    }
    RegCloseKey(key);
    return ports;
}

std::vector<PortDeviceEntry> PortsClassDevices() {
    std::vector<PortDeviceEntry> devices;
    HDEVINFO set = SetupDiGetClassDevsW(&kPortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) return devices;
    // SetupAPI checks cbSize to tell the structure's version, so it must be set before the first
    // enumeration call.
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &info); ++index) {
        PortDeviceEntry device;
        wchar_t text[256] = {};
        DWORD type = 0;
        DWORD size = 0;
        // A device without a friendly name is kept with that name empty; only a missing port name
        // drops it below.
        if (SetupDiGetDeviceRegistryPropertyW(set, &info, SPDRP_FRIENDLYNAME, &type,
                                              reinterpret_cast<BYTE*>(text),
                                              sizeof text - sizeof(wchar_t), &size) &&
            type == REG_SZ)
            device.friendlyName = Utf8FromData(text, std::min<DWORD>(size, sizeof text - 2));
        HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        // SetupDiOpenDevRegKey reports failure as INVALID_HANDLE_VALUE, not as a null key. A
        // device whose key does not open keeps an empty port name.
        if (key != INVALID_HANDLE_VALUE) {
            wchar_t name[64] = {};
            DWORD nameSize = sizeof name - sizeof(wchar_t);
            if (RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name),
                                 &nameSize) == ERROR_SUCCESS &&
                type == REG_SZ)
                device.portName = Utf8FromData(name, nameSize);
            RegCloseKey(key);
        }
        if (!device.portName.empty()) devices.push_back(device);
    }
    SetupDiDestroyDeviceInfoList(set);
    return devices;
}

}  // namespace

std::vector<std::string> ListSerialDevices(const std::string&) {
    // The set removes a port that several registry values name. Its own order is plain text order,
    // with "COM100:" before "COM11:", so the names are sorted again below.
    std::set<std::string> names;
    for (const std::string& port : SerialCommPorts()) {
        // COM1: to COM9: are in the port box already.
        if (port.size() == 4 && port.compare(0, 3, "COM") == 0 && port[3] >= '1' && port[3] <= '9')
            continue;
        names.insert(port + ":");
    }
    std::vector<std::string> ports(names.begin(), names.end());
    std::sort(ports.begin(), ports.end(), NaturalLess);
    return ports;
}

// Neither root folder has a meaning on Windows. SetupAPI supplies the friendly names and the
// registry key the ports in use by drivers; both lists are read afresh at each call.
std::vector<SerialDevice> ListSerialPorts(const std::string&, const std::string&) {
    return WindowsSerialPorts(PortsClassDevices(), SerialCommPorts());
}
