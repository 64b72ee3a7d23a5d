// quorvane-cli --version: the project's version, as the package and the
// Windows setup carry it.

#include <gtest/gtest.h>

#include <string>
#ifdef _WIN32
#include <windows.h>
#endif

#include "OutputFile.h"
#include "RunProgram.h"
#include "TestFiles.h"
#include "Version.h"

namespace {

// The version that the tool prints, and on Windows the one in the programs' file details, must
// equal the kQuorvaneVersion this test is built with. The first test captures the output of a
// separate process in files; the Windows test reads version resources through FileDetail, whose
// bracketed texts for failures can never equal an expected value.
class CliVersion : public TempFolderTest {};

TEST_F(CliVersion, PrintsTheProjectsVersionOnOneLine) {
    const ProgramRun run =
        RunProgram(QUORVANE_CLI, {"--version"}, m_folder.string(), "", Path("out"), Path("err"));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadWholeFile(Path("out")), std::string("quorvane-cli ") + kQuorvaneVersion + "\n");
    EXPECT_EQ(ReadWholeFile(Path("err")), "");
}

#ifdef _WIN32
// A string of a program's file details, as Explorer's Properties show them.
std::wstring FileDetail(const std::wstring& program, const std::wstring& name) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    if (size == 0) return L"(no file details)";
    std::string info(size, '\0');
    if (!GetFileVersionInfoW(program.c_str(), 0, size, info.data())) return L"(unreadable)";
    wchar_t* value = nullptr;
    UINT length = 0;
    // The block is named by language 0409 (US English) and code page 04B0 (1200, Unicode); strings
    // stored under another pair are not found.
    const std::wstring key = L"\\StringFileInfo\\040904B0\\" + name;
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
        return L"(missing)";
    // The value points into info, so it is copied before info goes away. The length counts the
    // closing null, which is dropped.
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST_F(CliVersion, TheProgramsFileDetailsNameTheProductAndVersion) {
    const std::string version = kQuorvaneVersion;
    // Widening char by char is right only while the version is plain ASCII.
    const std::wstring wideVersion(version.begin(), version.end());
    for (const char* program : QUORVANE_PROGRAMS) {
        SCOPED_TRACE(program);
        const std::string narrow = program;
        const std::wstring path(narrow.begin(), narrow.end());
        EXPECT_TRUE(FileDetail(path, L"ProductName") == L"Quorvane");
        EXPECT_TRUE(FileDetail(path, L"ProductVersion") == wideVersion);
        EXPECT_TRUE(FileDetail(path, L"FileVersion") == wideVersion);
    }
}
#endif

}  // namespace
