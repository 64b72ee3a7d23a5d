#pragma once
// Runs a program of the build as a separate process, as a user would from a
// shell, on POSIX systems and on Windows (under Wine too): no shell between.

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

struct ProgramRun {
    int status = -1;      // the exit status; -1 when it could not run or did not exit
    std::string failure;  // why it could not run or did not exit; empty when it ran
};

// Runs `program` with `args` in `folder`, standard input from `stdinFile`
// (empty: none), standard output and error into the files `outFile` and
// `errFile` (created or replaced). POSIX: LC_ALL=C, so that the locale's
// decimal separator is ".". Waits for it to end. Under Wine a launch is now
// and then refused while the machine is busy: a refused launch is tried again
// a few times before it counts as a failure.
inline ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                             const std::string& folder, const std::string& stdinFile,
                             const std::string& outFile, const std::string& errFile) {
    ProgramRun run;
#ifdef _WIN32
    // UTF-8, and a lone surrogate written as its own three bytes, so that a
    // test can hand the program a name that is no UTF-8 text.
    auto wide = [](const std::string& text) {
        std::wstring w;
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char lead = static_cast<unsigned char>(text[i]);
            const int tail = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
            unsigned long c = tail == 0 ? lead : lead & (0x3F >> tail);
            for (int k = 1; k <= tail && i + k < text.size(); ++k)
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += static_cast<std::size_t>(tail) + 1;
            if (c >= 0x10000) {
                w += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
                w += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                w += static_cast<wchar_t>(c);
            }
        }
        return w;
    };
    std::wstring commandLine = L"\"" + wide(program) + L"\"";
    for (const std::string& arg : args) commandLine += L" \"" + wide(arg) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    const std::wstring in = stdinFile.empty() ? L"NUL" : wide(stdinFile);
    for (int attempt = 1; attempt <= 5; ++attempt) {
        if (attempt > 1) Sleep(200);
        HANDLE input = CreateFileW(in.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE output = CreateFileW(wide(outFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        HANDLE error = CreateFileW(wide(errFile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        run.failure.clear();
        auto failed = [&run](const char* step) {
            run.failure = std::string(step) + " failed, error " + std::to_string(GetLastError());
        };
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input;
        startup.hStdOutput = output;
        startup.hStdError = error;
        PROCESS_INFORMATION process{};
        if (input == INVALID_HANDLE_VALUE) {
            failed("opening the standard input");
        } else if (output == INVALID_HANDLE_VALUE || error == INVALID_HANDLE_VALUE) {
            failed("creating the output files");
        } else if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                   wide(folder).c_str(), &startup, &process)) {
            failed("CreateProcessW");
        } else {
            WaitForSingleObject(process.hProcess, INFINITE);
            DWORD code = 0;
            if (GetExitCodeProcess(process.hProcess, &code))
                run.status = static_cast<int>(code);
            else
                failed("GetExitCodeProcess");
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        for (HANDLE h : {input, output, error})
            if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        if (process.hProcess != nullptr) break;  // it ran: never twice
    }
#else
    const pid_t child = fork();
    if (child == 0) {
        auto redirect = [](const std::string& path, int flags, int target) {
            const int fd = ::open(path.c_str(), flags, 0666);
            if (fd < 0 || dup2(fd, target) < 0) _exit(127);
            ::close(fd);
        };
        if (chdir(folder.c_str()) != 0) _exit(127);
        redirect(stdinFile.empty() ? "/dev/null" : stdinFile, O_RDONLY, 0);
        redirect(outFile, O_WRONLY | O_CREAT | O_TRUNC, 1);
        redirect(errFile, O_WRONLY | O_CREAT | O_TRUNC, 2);
        setenv("LC_ALL", "C", 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int raw = 0;
    if (child < 0)
        run.failure = "fork failed";
    else if (waitpid(child, &raw, 0) != child || !WIFEXITED(raw))
        run.failure = "it did not exit normally";
    else
        run.status = WEXITSTATUS(raw);
#endif
    return run;
}
