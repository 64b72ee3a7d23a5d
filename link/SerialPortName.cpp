/*
 * Judges port names as text alone, touching no device: one check gives a reason to refuse a name,
 * the other extracts a COM number for building the device path.
 */
#include <cstddef>

#include "SerialPort.h"

namespace {

// The name buffer of the port set-up holds 80 characters and a NUL.
constexpr std::size_t kMaxPortNameLength = 80;

}  // namespace

std::string PortNameProblem(const std::string& name) {
    if (name.empty()) return "no port name given";
    if (name.size() > kMaxPortNameLength) return "the port name is longer than 80 characters";
    // A C string ends at the first NUL, so the system would open a shorter name than the one
    // given.
    if (name.find('\0') != std::string::npos) return "the port name holds a NUL character";
    return "";
}

std::optional<unsigned long> ComPortNumber(std::string_view name) {
    // Clearing bit 0x20 folds ASCII case; four characters at least keep digits.back() valid.
    if (name.size() < 4 || (name[0] & ~0x20) != 'C' || (name[1] & ~0x20) != 'O' ||
        (name[2] & ~0x20) != 'M')
        return std::nullopt;
    std::string_view digits = name.substr(3);
    if (digits.back() == ':') digits.remove_suffix(1);
    // Nine digits fit a 32-bit unsigned long, and refusing a leading zero keeps number - 1 from
    // wrapping.
    if (digits.empty() || digits.size() > 9 || digits[0] == '0') return std::nullopt;
    unsigned long number = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    return number;
}
