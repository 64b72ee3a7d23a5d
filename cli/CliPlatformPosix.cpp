#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "CliPlatform.h"
#include "CodePage.h"
#include "OutputFile.h"

namespace {

std::atomic<bool>* g_interruptFlag = nullptr;
static_assert(std::atomic<bool>::is_always_lock_free);

void OnInterrupt(int) {
    if (g_interruptFlag != nullptr) g_interruptFlag->store(true);
}

struct sigaction g_oldInt {};
struct sigaction g_oldTerm {};

}  // namespace

std::vector<std::string> CommandLineWords(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStandardStreams() {}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) != 0; }

std::string StandardErrorText(std::string_view bytes) {
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return std::string(bytes);
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    if (!utf8) return std::string(bytes);
    return Utf8OfBytes(bytes, CodePage::Get(SystemCodePage()));
}

// No SA_RESTART: a waiting poll returns at once and sees the flag.
InterruptCancels::InterruptCancels(std::atomic<bool>& flag) {
    g_interruptFlag = &flag;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, &g_oldInt);
    sigaction(SIGTERM, &sa, &g_oldTerm);
}

InterruptCancels::~InterruptCancels() {
    sigaction(SIGINT, &g_oldInt, nullptr);
    sigaction(SIGTERM, &g_oldTerm, nullptr);
    g_interruptFlag = nullptr;
}

std::string MakeTempFolder() {
    std::string dir = (std::filesystem::temp_directory_path() / "quorvane-cli.XXXXXX").string();
    if (!::mkdtemp(dir.data())) throw FileError("Cannot create a temporary folder for \"-\"");
    return dir;
}

void RemoveTempFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

const PortWords& SystemPortWords() {
    static const PortWords words{
        "  --port NAME       the serial port: COM1: to COM9: (/dev/ttyS0 to /dev/ttyS8),\n"
        "                    a name in /dev such as ttyUSB0, or a path\n",
        "ports [--dev FOLDER] [--sys FOLDER]",
        "Lists the serial devices of this machine, one per line, as the window's\n"
        "port box offers them after \"COM1:\" to \"COM9:\": USB adapters by their\n"
        "stable names (serial/by-id), then ttyUSB and ttyACM devices that no such\n"
        "name points to. Any of them goes to --port. A tab and the product name the\n"
        "USB adapter reports follow the device where it reports one.\n",
        "  --dev FOLDER      the device folder to look in; default /dev\n"
        "  --sys FOLDER      the kernel's device tree; default /sys\n"};
    return words;
}

std::string NoPortsText(const std::string& folder) {
    return "No USB serial device in " + folder +
           "; \"COM1:\" to \"COM9:\" name /dev/ttyS0 to /dev/ttyS8.\n";
}
