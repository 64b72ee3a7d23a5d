// The serial ports Windows knows, from the registry key the serial drivers
// fill (HARDWARE\DEVICEMAP\SERIALCOMM): one value per port, its data the
// port's name ("COM3").

#include <windows.h>

#include <algorithm>
#include <set>

#include "PortNames.h"
#include "TextWin32.h"

namespace {

// "COM10" after "COM2".
bool NaturalLess(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace

std::vector<std::string> ListSerialDevices(const std::string&) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return {};
    std::set<std::string> names;
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD valueNameLength = 256;
        wchar_t data[256] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, valueName, &valueNameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        std::string port = Utf8FromWide(std::wstring(data, dataSize / sizeof(wchar_t)));
        while (!port.empty() && port.back() == '\0') port.pop_back();
        if (port.empty()) continue;
        // COM1: to COM9: are in the port box already.
        if (port.size() == 4 && port.compare(0, 3, "COM") == 0 && port[3] >= '1' && port[3] <= '9')
            continue;
        names.insert(port + ":");
    }
    RegCloseKey(key);
    std::vector<std::string> ports(names.begin(), names.end());
    std::sort(ports.begin(), ports.end(), NaturalLess);
    return ports;
}
