#include <cstddef>

#include "SerialPort.h"

namespace {

// The name buffer of the port set-up holds 80 characters and a NUL.
constexpr std::size_t kMaxPortNameLength = 80;

}  // namespace

std::string PortNameProblem(const std::string& name) {
    if (name.empty()) return "no port name given";
    if (name.size() > kMaxPortNameLength) return "the port name is longer than 80 characters";
    if (name.find('\0') != std::string::npos) return "the port name holds a NUL character";
    return "";
}
