#pragma once
// Real files for the tests: a fresh folder per test, whole-file reads and
// writes, and the fixtures of tests/data.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

inline std::string Fixture(const std::string& name) {
    return ReadBytes(std::filesystem::path(QUORVANE_TEST_DATA) / name);
}

// The file names in `folder`, hidden ones (temporary files) included.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder under the system's temporary folder, removed with all it
// holds at the end, also when a test took away its write permission.
class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix = "quorvane-files") {
        static std::mt19937_64 random{std::random_device{}()};
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 100 && m_path.empty(); ++attempt) {
            const std::filesystem::path folder = base / (prefix + "-" + std::to_string(random()));
            // False, without an error, when the name is taken.
            if (std::filesystem::create_directory(folder)) m_path = folder;
        }
        if (m_path.empty())
            throw std::runtime_error("cannot make a temporary folder in " + base.string());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

// A test with a fresh TempFolder of its own: Path(name) is a file in it.
class TempFolderTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& name) const { return m_temp / name; }

    TempFolder m_temp;
    const std::filesystem::path m_folder = m_temp.path();
};
