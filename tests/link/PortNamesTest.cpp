// The port list: Windows ports from the records SetupAPI and the registry
// give (a table of fake devices), and on Linux the USB product names read
// from a fake sysfs tree in a temporary folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "PortNames.h"
#include "TestFiles.h"

namespace {

struct WindowsPortsCase {
    const char* name;
    std::vector<PortDeviceEntry> devices;
    std::vector<std::string> serialComm;
    std::vector<SerialDevice> expected;
};

void PrintTo(const WindowsPortsCase& c, std::ostream* out) { *out << c.name; }

const WindowsPortsCase kWindowsPorts[] = {
    {"AdapterInBoth",
     {{"COM3", "USB-SERIAL CH340 (COM3)"}},
     {"COM3"},
     {{"COM3:", "USB-SERIAL CH340 (COM3)"}}},
    {"InNumberOrderNotNameOrder",
     {{"COM10", "Prolific USB-to-Serial Comm Port (COM10)"},
      {"COM2", "Communications Port (COM2)"}},
     {"COM10", "COM2", "COM1"},
     {{"COM1:", ""},
      {"COM2:", "Communications Port (COM2)"},
      {"COM10:", "Prolific USB-to-Serial Comm Port (COM10)"}}},
    // Wine maps ports without a device of the Ports class.
    {"OnlyInTheRegistry", {}, {"COM5"}, {{"COM5:", ""}}},
    {"OnlyAsADevice",
     {{"COM7", "USB Serial Device (COM7)"}},
     {},
     {{"COM7:", "USB Serial Device (COM7)"}}},
    {"PrinterPortsLeftOut",
     {{"LPT1", "ECP Printer Port (LPT1)"}, {"COM1", "Communications Port (COM1)"}},
     {"COM1"},
     {{"COM1:", "Communications Port (COM1)"}}},
    {"EachPortOnce",
     {{"COM4", ""}, {"COM4", "USB-SERIAL CH340 (COM4)"}},
     {"COM4", "COM4"},
     {{"COM4:", "USB-SERIAL CH340 (COM4)"}}},
    {"LowerCaseAndOddNames",
     {{"com12", "Virtual Port (COM12)"}, {"CNCA0", "com0com - serial port emulator (CNCA0)"}},
     {"CNCA0", "COM0", "COM256", "COMX"},
     {{"COM12:", "Virtual Port (COM12)"},
      {"CNCA0:", "com0com - serial port emulator (CNCA0)"},
      {"COM0:", ""},
      {"COM256:", ""},
      {"COMX:", ""}}},
    {"Nothing", {}, {}, {}},
};

class WindowsPorts : public testing::TestWithParam<WindowsPortsCase> {};

TEST_P(WindowsPorts, FromDevicesAndRegistry) {
    EXPECT_EQ(WindowsSerialPorts(GetParam().devices, GetParam().serialComm), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowsPorts, testing::ValuesIn(kWindowsPorts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PortItemText, NameThenDescription) {
    EXPECT_EQ(PortItemText({"COM3:", "USB-SERIAL CH340 (COM3)"}), "COM3:  USB-SERIAL CH340 (COM3)");
    EXPECT_EQ(PortItemText({"/dev/ttyUSB0", ""}), "/dev/ttyUSB0");
}

#ifndef _WIN32
namespace fs = std::filesystem;

// A kernel device tree as Linux lays it out: /sys/class/tty/<tty> links to
// the tty's folder, whose "device" links to the USB interface (ttyACM) or to
// the serial port below it (ttyUSB); the product name sits in the USB
// device's folder above the interface.
class FakeSysfs : public TempFolderTest {
  protected:
    void SetUp() override {
        fs::create_directories(m_folder / "dev/serial/by-id");
        fs::create_directories(m_folder / "sys/class/tty");
    }
    // A tty `tty` on the USB device at `usbPath`, reporting `product` (none
    // when empty); `belowInterface` for the usb-serial drivers' extra level.
    void AddTty(const std::string& tty, const std::string& usbPath, const std::string& product,
                bool belowInterface) {
        const fs::path usb = m_folder / "sys/devices/pci0000:00/0000:00:14.0" / usbPath;
        const fs::path interface = usb / (usbPath.substr(usbPath.rfind('/') + 1) + ":1.0");
        const fs::path device = belowInterface ? interface / tty : interface;
        const fs::path ttyFolder = device / "tty" / tty;
        fs::create_directories(ttyFolder);
        if (!product.empty()) WriteBytes(usb / "product", product + "\n");
        WriteBytes(interface / "interface", "CDC Abstract Control Model (ACM)\n");
        fs::create_directory_symlink(device, ttyFolder / "device");
        fs::create_directory_symlink(ttyFolder, m_folder / "sys/class/tty" / tty);
        WriteBytes(m_folder / "dev" / tty, "");
    }
    std::string Dev(const std::string& name) const { return (m_folder / "dev" / name).string(); }
    std::string Sys() const { return (m_folder / "sys").string(); }
};

TEST_F(FakeSysfs, ProductNamesOfUsbAdaptersBesideTheirDevices) {
    AddTty("ttyUSB0", "usb1/1-1", "USB-Serial Controller", true);
    AddTty("ttyUSB1", "usb1/1-2/1-2.4", "FT232R USB UART", true);
    AddTty("ttyACM0", "usb2/2-1", "Sokkia USB Cable", false);
    AddTty("ttyUSB2", "usb1/1-3", "", true);  // names no product
    fs::create_symlink("../../ttyUSB1", m_folder / "dev/serial/by-id/usb-FTDI_FT232R-if00-port0");

    EXPECT_EQ(UsbProductName(Dev("ttyUSB0"), Sys()), "USB-Serial Controller");
    EXPECT_EQ(UsbProductName(Dev("serial/by-id/usb-FTDI_FT232R-if00-port0"), Sys()),
              "FT232R USB UART");
    EXPECT_EQ(UsbProductName(Dev("ttyACM0"), Sys()), "Sokkia USB Cable");
    EXPECT_EQ(UsbProductName(Dev("ttyUSB2"), Sys()), "");
    EXPECT_EQ(UsbProductName(Dev("missing"), Sys()), "");
    EXPECT_EQ(UsbProductName(Dev("ttyUSB0"), (m_folder / "no-sys").string()), "");

    const std::vector<SerialDevice> expected = {
        {Dev("serial/by-id/usb-FTDI_FT232R-if00-port0"), "FT232R USB UART"},
        {Dev("ttyUSB0"), "USB-Serial Controller"},
        {Dev("ttyUSB2"), ""},
        {Dev("ttyACM0"), "Sokkia USB Cable"},
    };
    EXPECT_EQ(ListSerialPorts((m_folder / "dev").string(), Sys()), expected);
}

// An adapter plugged in between two looks is in the second.
TEST_F(FakeSysfs, EachListLooksAfresh) {
    EXPECT_TRUE(ListSerialPorts((m_folder / "dev").string(), Sys()).empty());
    AddTty("ttyUSB0", "usb1/1-1", "USB-Serial Controller", true);
    const std::vector<SerialDevice> expected = {{Dev("ttyUSB0"), "USB-Serial Controller"}};
    EXPECT_EQ(ListSerialPorts((m_folder / "dev").string(), Sys()), expected);
}
#endif

}  // namespace
