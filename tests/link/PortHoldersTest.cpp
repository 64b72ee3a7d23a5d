// What the holder lookup reads of lock files and /proc: a file that is gone,
// or is no file, while it is looked at reads as nothing, never as a throw.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "PortHolders.h"
#include "TestFiles.h"

namespace {

struct SmallFileCase {
    const char* name;
    // Makes the thing to read in `folder`; gives its path.
    std::function<std::string(const TempFolder& folder)> make;
    std::string expected;
};
void PrintTo(const SmallFileCase& row, std::ostream* out) { *out << row.name; }

class SmallFile : public ::testing::TestWithParam<SmallFileCase> {};

TEST_P(SmallFile, ReadsWhatIsThereOrNothing) {
    TempFolder folder("quorvane-holders");
    const std::string path = GetParam().make(folder);
    std::string read;
    EXPECT_NO_THROW(read = ReadSmallFile(path));
    EXPECT_EQ(read, GetParam().expected);
}

std::string Written(const TempFolder& folder, const std::string& bytes) {
    WriteBytes(folder / "LCK..ttyUSB0", bytes);
    return folder / "LCK..ttyUSB0";
}

INSTANTIATE_TEST_SUITE_P(
    Files, SmallFile,
    ::testing::Values(
        SmallFileCase{"a_lock_file", [](const TempFolder& f) { return Written(f, "      4121\n"); },
                      "      4121\n"},
        SmallFileCase{"empty", [](const TempFolder& f) { return Written(f, ""); }, ""},
        SmallFileCase{"longer_than_4096_bytes",
                      [](const TempFolder& f) { return Written(f, std::string(10000, 'x')); },
                      std::string(4096, 'x')},
        SmallFileCase{"gone", [](const TempFolder& f) { return f / "LCK..ttyUSB0"; }, ""},
        // Opens, and fails at the read: the case a stream throws on.
        SmallFileCase{"a_folder", [](const TempFolder& f) { return f.path().string(); }, ""},
        // The entry of a descriptor closed between the look and the read.
        SmallFileCase{"fdinfo_of_a_closed_descriptor",
                      [](const TempFolder& f) {
                          const int fd = ::open(f.path().c_str(), O_RDONLY | O_CLOEXEC);
                          const std::string entry = "/proc/self/fdinfo/" + std::to_string(fd);
                          ::close(fd);
                          return entry;
                      },
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
