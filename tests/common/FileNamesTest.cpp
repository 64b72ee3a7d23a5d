// The file layer under names the narrow calls of Windows cannot hold: every
// way in (OutputFile, InputFile, ReadWholeFile, AppendFile, FileExists) on a
// Persian name, a path of 300 characters and, on Windows, a name that is not
// UTF-8, which each of them must refuse with the same clear reason.

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include "FileHandleWin32.h"
#endif

#include <algorithm>
#include <filesystem>
#include <string>

#include "AppendFile.h"
#include "FileHandle.h"
#include "InputFile.h"
#include "OutputFile.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

fs::path U8(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

struct NameCase {
    const char* title;
    std::string folder;  // under the test's folder, made first
    std::string file;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.title; }

std::string LongFolder() {
    std::string folder = "پوشه ای با نامی بسیار بلند برای آزمودن مسیرهای طولانی";
    const std::string step = folder;
    for (int i = 0; i < 5; ++i) folder += "/" + step;  // about 330 characters
    return folder;
}

const NameCase kNames[] = {
    {"Plain", "data", "points.txt"},
    {"Persian", "برداشت ۱۴۰۲", "نقاط شمال.txt"},
    {"Long", LongFolder(), "نقاط.txt"},
};

// The files and folders in `folder`, hidden ones (temporary files) too.
std::size_t EntryCount(const std::string& folder) {
    std::size_t count = 0;
#ifdef _WIN32
    // std::filesystem cannot list past MAX_PATH here.
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(WidePath(folder + "/*", "Cannot list").c_str(), &found);
    EXPECT_NE(search, INVALID_HANDLE_VALUE) << folder;
    if (search == INVALID_HANDLE_VALUE) return 0;
    do {
        const std::wstring entry = found.cFileName;
        count += entry != L"." && entry != L"..";
    } while (FindNextFileW(search, &found));
    FindClose(search);
#else
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
#endif
    return count;
}

class FileNames : public TempFolderTest, public testing::WithParamInterface<NameCase> {
  protected:
    std::string Name() const {
        const NameCase& c = GetParam();
        fs::create_directories(U8(m_folder.string() + "/" + c.folder));
        return m_folder.string() + "/" + c.folder + "/" + c.file;
    }
};

TEST_P(FileNames, WrittenReadAndAppendedThroughTheFileLayer) {
    const std::string name = Name();
    EXPECT_FALSE(FileExists(name));
    WriteWholeFile(name, "first\r\n");
    EXPECT_TRUE(FileExists(name));
    EXPECT_EQ(ReadWholeFile(name), "first\r\n");
    {
        AppendFile file(name);
        file.Append("second\r\n");
        file.Close();
    }
    {
        InputFile input(name);
        EXPECT_EQ(input.sizeWhenOpened(), 15u);
        EXPECT_EQ(ReadToEnd(input), "first\r\nsecond\r\n");
    }
    // Replaced whole, and no temporary file left beside it.
    WriteWholeFile(name, "third");
    EXPECT_EQ(ReadWholeFile(name), "third");
    EXPECT_EQ(EntryCount(name.substr(0, name.rfind('/'))), 1u);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNames, testing::ValuesIn(kNames),
                         [](const auto& info) { return std::string(info.param.title); });

#ifdef _WIN32
TEST(FileNamesWindows, ANameThatIsNotUtf8IsRefusedByEveryWayIn) {
    TempFolder temp;
    const std::string name = temp.path().string() + "/bad\xff.txt";
    const std::string reason = "\"" + name + "\": the name is not valid UTF-8";
    auto expectRefused = [&](const char* what, auto&& call) {
        try {
            call();
            ADD_FAILURE() << what << " took the name";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    };
    expectRefused("WriteWholeFile", [&] { WriteWholeFile(name, "x"); });
    expectRefused("ReadWholeFile", [&] { ReadWholeFile(name); });
    expectRefused("InputFile", [&] { InputFile file(name); });
    expectRefused("AppendFile", [&] { AppendFile file(name); });
    expectRefused("FileExists", [&] { FileExists(name); });
    EXPECT_TRUE(FolderEntries(temp.path()).empty());
}

// Short paths go to the system as given, so that "NUL" and trailing dots
// mean what they mean to every program; long ones made whole and prefixed.
TEST(FileNamesWindows, LongPathsGetThePrefixShortOnesStayAsGiven) {
    const std::string part(100, 'a');
    const std::string longTail = part + "/" + part + "/" + part + "/x.txt";
    EXPECT_EQ(WidePath("C:/data/points.txt", "Cannot open file"), L"C:/data/points.txt");
    EXPECT_EQ(WidePath("NUL", "Cannot open file"), L"NUL");
    EXPECT_EQ(WidePath("\\\\.\\COM3", "Cannot open file"), L"\\\\.\\COM3");
    const std::wstring wideTail(longTail.begin(), longTail.end());
    std::wstring backslashed = wideTail;
    std::replace(backslashed.begin(), backslashed.end(), L'/', L'\\');
    EXPECT_EQ(WidePath("C:/" + longTail, "Cannot open file"), L"\\\\?\\C:\\" + backslashed);
    EXPECT_EQ(WidePath("//server/share/" + longTail, "Cannot open file"),
              L"\\\\?\\UNC\\server\\share\\" + backslashed);
    EXPECT_EQ(WidePath("\\\\?\\C:\\" + longTail, "Cannot open file"), L"\\\\?\\C:\\" + wideTail);
    // A relative one is counted from the working folder.
    const std::wstring relative = WidePath(longTail, "Cannot open file");
    EXPECT_EQ(relative.rfind(L"\\\\?\\", 0), 0u);
    EXPECT_EQ(relative.substr(relative.size() - backslashed.size()), backslashed);
}
#endif

}  // namespace
