// The Windows port layer under Wine: port names, refusals, and a file read
// through it in place of a port (overlapped reads keep their own position).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OutputFile.h"
#include "SerialLink.h"
#include "TestFiles.h"

namespace {

TEST(SerialWin32Test, PortNamesOpenTheDeviceNamespace) {
    const struct {
        const char* name;
        const char* path;
    } rows[] = {
        {"COM1:", "\\\\.\\COM1"},
        {"COM1", "\\\\.\\COM1"},
        {"com5:", "\\\\.\\COM5"},
        {"COM10:", "\\\\.\\COM10"},
        {"COM256", "\\\\.\\COM256"},
        {"\\\\.\\COM3", "\\\\.\\COM3"},
        {"\\\\.\\CNCA0", "\\\\.\\CNCA0"},
        {"COM0:", "COM0:"},
        {"COM01", "COM01"},
        {"COM:", "COM:"},
        {"COM1x", "COM1x"},
        {"C:\\dump.txt", "C:\\dump.txt"},
    };
    for (const auto& row : rows) EXPECT_EQ(SerialDevicePath(row.name), row.path) << row.name;
}

TEST(SerialWin32Test, BadNamesAreNotAvailableAndSayWhy) {
    const struct {
        std::string name;
        const char* reasonStart;
    } rows[] = {
        {"", "no port name given"},
        {"COM" + std::string(78, '1'), "the port name is longer than 80 characters"},
        {std::string("COM1:\0", 6), "the port name holds a NUL character"},
        {"COM250:", ""},  // the system's reason, which the port's label goes before
        {"Z:\\no\\such\\folder\\port", ""},
    };
    for (const auto& row : rows) {
        SerialOpenFailure why;
        EXPECT_EQ(OpenSerialPort(row.name, &why), nullptr) << row.name;
        EXPECT_EQ(why.reason.rfind(row.reasonStart, 0), 0u) << row.name << ": " << why.reason;
        EXPECT_FALSE(why.reason.empty()) << row.name;
        const LinkOutcome r = ReceiveDump({row.name, 9600}, "5", [](auto) {});
        EXPECT_FALSE(r.Available()) << row.name;
    }
}

class SerialWin32FileTest : public TempFolderTest {};

// A file in place of a port counts as available and is read in chunks of
// 1000 bytes until one is shorter; its line settings and time-outs are not
// taken.
TEST_F(SerialWin32FileTest, AFileIsReadInWholeChunksAndItsNulBytesLeftOut) {
    std::string dump;
    for (int i = 0; dump.size() < 2500; ++i) dump.push_back(static_cast<char>(i % 256));
    const std::string path = Path("dump.bin");
    WriteWholeFile(path, dump);

    auto port = OpenSerialPort(path);
    ASSERT_NE(port, nullptr);
    EXPECT_FALSE(port->IsSerialDevice());
    SerialLineSettings line;
    EXPECT_FALSE(port->GetLineSettings(line));
    port->Close();

    std::vector<std::size_t> chunks;
    std::string received;
    const LinkOutcome r = ReceiveDump({path, 9600}, "5", [&](std::string_view chunk) {
        chunks.push_back(chunk.size());
        received.append(chunk);
    });
    EXPECT_EQ(r.end, LinkEnd::Completed) << r.reason;
    std::string expected;
    for (char c : dump)
        if (c != '\0') expected.push_back(c);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(r.nulBytesDropped, 10u);  // one in each 256 bytes
    EXPECT_EQ(chunks.size(), 3u);
}

// The port is exclusive: while one holder has it, a second open is refused.
TEST_F(SerialWin32FileTest, ASecondOpenIsRefusedWhileTheFirstHoldsIt) {
    const std::string path = Path("held.bin");
    WriteWholeFile(path, "x");
    auto holder = OpenSerialPort(path);
    ASSERT_NE(holder, nullptr);
    SerialOpenFailure why;
    EXPECT_EQ(OpenSerialPort(path, &why), nullptr);
    EXPECT_EQ(why.reason, "held by another program");
    holder->Close();
    EXPECT_NE(OpenSerialPort(path), nullptr);
}

}  // namespace
