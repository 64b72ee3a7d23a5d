#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "CliPlatform.h"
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

AppendFile::AppendFile(const std::string& name) : m_name(name) {
    if (name == "-") {
        m_standardOutput = true;
        m_file = STDOUT_FILENO;
        return;
    }
    m_file = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (m_file < 0) Fail("Cannot open file", std::strerror(errno));
}

AppendFile::~AppendFile() {
    if (m_file >= 0 && !m_standardOutput) ::close(static_cast<int>(m_file));
}

void AppendFile::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(static_cast<int>(m_file), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail("Cannot write file", std::strerror(n < 0 ? errno : EIO));
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void AppendFile::Close() {
    if (m_file >= 0 && !m_standardOutput && ::close(static_cast<int>(m_file)) != 0) {
        m_file = -1;
        Fail("Cannot write file", std::strerror(errno));
    }
    m_file = -1;
}

void AppendFile::Fail(const char* what, const std::string& reason) {
    throw FileError(std::string(what) + " \"" + (m_standardOutput ? "standard output" : m_name) +
                    "\": " + reason);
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
