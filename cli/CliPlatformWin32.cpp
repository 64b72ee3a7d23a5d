// windows.h first: the other system headers need its types.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "CliPlatform.h"
#include "OutputFile.h"
#include "TextWin32.h"

namespace {

std::atomic<bool>* g_interruptFlag = nullptr;
// Set when the work that the flag stops has ended (its files written).
HANDLE g_workEnded = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD event) {
    // Ctrl-C, Ctrl-Break and closing the console: ask the work to stop.
    if (g_interruptFlag == nullptr) return FALSE;
    g_interruptFlag->store(true);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
        // The system ends the process as soon as this returns (at the latest
        // 5 s after a close): wait until what arrived is written.
        if (g_workEnded != nullptr) WaitForSingleObject(g_workEnded, 4500);
        return TRUE;
    }
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

}  // namespace

std::vector<std::string> CommandLineWords(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> words;
    for (int i = 1; wide != nullptr && i < count; ++i) words.push_back(Utf8FromWide(wide[i]));
    if (wide != nullptr) LocalFree(wide);
    return words;
}

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool StandardErrorIsTerminal() {
    // A console takes the escape sequences of the progress line once asked to.
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error == INVALID_HANDLE_VALUE || !GetConsoleMode(error, &mode)) return false;
    return SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

std::string StandardErrorText(std::string_view bytes) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    const UINT console = GetConsoleOutputCP();
    if (bytes.empty() || error == INVALID_HANDLE_VALUE || !GetConsoleMode(error, &mode) ||
        console == GetACP())
        return std::string(bytes);
    const int size = static_cast<int>(bytes.size());
    std::wstring wide(bytes.size(), L'\0');
    const int made = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), size);
    if (made <= 0) return std::string(bytes);
    const int length =
        WideCharToMultiByte(console, 0, wide.data(), made, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string(bytes);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(console, 0, wide.data(), made, text.data(), length, nullptr, nullptr);
    return text;
}

InterruptCancels::InterruptCancels(std::atomic<bool>& flag) {
    g_interruptFlag = &flag;
    if (g_workEnded == nullptr) g_workEnded = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(g_workEnded);
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptCancels::~InterruptCancels() {
    // A close of the console waits in the handler for this, then ends the process.
    if (g_workEnded != nullptr) SetEvent(g_workEnded);
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    g_interruptFlag = nullptr;
}

std::string MakeTempFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH)
        throw FileError("Cannot create a temporary folder for \"-\"");
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring folder =
            std::wstring(temp, length) + L"quorvane-cli." + std::to_wstring(random());
        if (CreateDirectoryW(folder.c_str(), nullptr)) return Utf8FromWide(folder);
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw FileError("Cannot create a temporary folder for \"-\"");
}

void RemoveTempFolder(const std::string& folder) {
    std::error_code ec;
    if (const auto wide = WideFromUtf8(folder)) std::filesystem::remove_all(*wide, ec);
}

const PortWords& SystemPortWords() {
    static const PortWords words{
        "  --port NAME       the serial port: COM1: to COM256:, or a \\\\.\\ device name\n",
        "ports",
        "Lists the serial ports of this machine, one per line in number order: the\n"
        "name to give to --port (\"COM3:\"), then a tab and the name Device Manager\n"
        "shows for the device (\"USB-SERIAL CH340 (COM3)\") where it has one.\n",
        ""};
    return words;
}

std::string NoPortsText(const std::string&) {
    return "The system knows no serial port; \"COM1:\" to \"COM9:\" may still be given to "
           "--port.\n";
}
