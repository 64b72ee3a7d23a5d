// The serial devices of a POSIX system, from /dev, and the names their USB
// adapters give, from sysfs.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

#include "PortNames.h"

namespace fs = std::filesystem;

namespace {

// "ttyUSB10" after "ttyUSB2": compare the digits at the end as a number.
bool NaturalLess(const std::string& a, const std::string& b) {
    // Cuts a name before its trailing digits: "ttyUSB10" gives "ttyUSB" and "10", and a name
    // without digits at the end gives an empty second part.
    auto split = [](const std::string& s) {
        std::size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
        return std::pair{s.substr(0, i), s.substr(i)};
    };
    auto [aStem, aDigits] = split(a);
    auto [bStem, bDigits] = split(b);
    if (aStem != bStem) return aStem < bStem;
    // A shorter run of digits counts as the smaller number, so "2" comes before "10" with no
    // conversion that a long run could overflow.
    if (aDigits.size() != bDigits.size()) return aDigits.size() < bDigits.size();
    return aDigits < bDigits;
}

// A folder that is missing or cannot be read gives an empty list. An error halfway ends the loop
// and keeps the names found so far.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

}  // namespace

std::vector<std::string> ListSerialDevices(const std::string& devRoot) {
    const fs::path root(devRoot);
    std::vector<std::string> devices;
    // The real device files behind the by-id links. The second pass looks its own names up here,
    // so an adapter already listed by its by-id link is not listed again as ttyUSB0.
    std::set<fs::path> covered;
    const fs::path byId = root / "serial" / "by-id";
    for (const std::string& name : Entries(byId)) {
        devices.push_back((byId / name).string());
        std::error_code error;
        const fs::path target = fs::canonical(byId / name, error);
        if (!error) covered.insert(target);
    }
    const std::vector<std::string> all = Entries(root);
    for (const char* prefix : {"ttyUSB", "ttyACM"}) {
        for (const std::string& name : all) {
            if (name.rfind(prefix, 0) != 0) continue;
            std::error_code error;
            const fs::path path = root / name;
            const fs::path canonical = fs::canonical(path, error);
            // A name that cannot be resolved is still listed, as nothing shows it to be a
            // duplicate.
            if (!error && covered.count(canonical)) continue;
            devices.push_back(path.string());
        }
    }
    return devices;
}

std::string UsbProductName(const std::string& device, const std::string& sysRoot) {
    std::error_code error;
    const fs::path tty = fs::canonical(device, error).filename();
    if (error || tty.empty()) return {};
    // The tty's device is the USB interface or a port below it; the product
    // name belongs to the USB device a level or two up.
    fs::path folder = fs::canonical(fs::path(sysRoot) / "class" / "tty" / tty / "device", error);
    // Looks in the device's folder and at most three parents, and stops at the root, which is its
    // own parent.
    for (int level = 0; !error && level < 4 && folder.has_relative_path(); ++level) {
        std::ifstream product(folder / "product");
        std::string name;
        if (product && std::getline(product, name)) {
            while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
                name.pop_back();
            // The nearest product line that can be read decides, even if trimming leaves it empty.
            return name;
        }
        folder = folder.parent_path();
    }
    return {};
}

std::vector<SerialDevice> ListSerialPorts(const std::string& devRoot, const std::string& sysRoot) {
    std::vector<SerialDevice> ports;
    for (const std::string& device : ListSerialDevices(devRoot))
        ports.push_back({device, UsbProductName(device, sysRoot)});
    return ports;
}
