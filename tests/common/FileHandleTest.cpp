// The program's own files through FileHandle, on real files in a temporary
// folder: a name is given only where no file has it, and a held file is
// taken by no one else until its handle closes.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FileHandle.h"
#include "TestFiles.h"

namespace {

// One row for each run of the test below. The name becomes part of the test's own name through
// INSTANTIATE_TEST_SUITE_P, so it must be unique and hold only letters, digits and underscores.
struct RenameCase {
    const char* name;
    bool taken;  // a file has the new name already
};
void PrintTo(const RenameCase& row, std::ostream* out) { *out << row.name; }

// WithParamInterface and not TestWithParam, because TempFolderTest already brings the one
// ::testing::Test base that a fixture may have.
class RenameWithoutReplacing : public TempFolderTest,
                               public ::testing::WithParamInterface<RenameCase> {};

TEST_P(RenameWithoutReplacing, GivesOnlyAFreeNameAndLeavesATakenOneAsItIs) {
    const std::string from = Path("ours"), to = Path("theirs");
    WriteBytes(from, "our bytes");
    if (GetParam().taken) WriteBytes(to, "their bytes");
    {
        FileHandle file = FileHandle::TakeIfFree(from);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.RenameWithoutReplacing(from, to), !GetParam().taken);
        // The content is asked for under the name the file bears by now: "theirs" after a rename
        // that went through, still "ours" after a refused one.
        EXPECT_EQ(file.ReadAll(GetParam().taken ? from : to), "our bytes")
            << "the handle keeps its file";
    }  // read once let go: Windows lets no one else read a held file
    if (GetParam().taken) {
        // The whole listing is compared, here and in the other branch, so a stray extra file or an
        // "ours" left behind by the rename fails as well.
        EXPECT_EQ(FolderEntries(m_folder), (std::vector<std::string>{"ours", "theirs"}));
        EXPECT_EQ(ReadBytes(from), "our bytes");
        EXPECT_EQ(ReadBytes(to), "their bytes");
    } else {
        EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{"theirs"});
        EXPECT_EQ(ReadBytes(to), "our bytes");
    }
}

INSTANTIATE_TEST_SUITE_P(Names, RenameWithoutReplacing,
                         ::testing::Values(RenameCase{"free", false}, RenameCase{"taken", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HoldCase {
    const char* name;
    // Holds the file "held" in `folder` (empty for no holder); it is there
    // afterwards unless `there` is false.
    std::function<FileHandle(const std::string& folder, const std::string& path)> hold;
    // A try during the hold should succeed exactly when `there && !heldByTheFirst`. So "none"
    // expects true, "created_held" false, and "a_folder" false although nobody holds anything.
    bool heldByTheFirst;  // a second taker is refused while the first is open
    bool there = true;
};
void PrintTo(const HoldCase& row, std::ostream* out) { *out << row.name; }

class Hold : public TempFolderTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(Hold, KeepsEveryOtherTakerAwayUntilItsHandleCloses) {
    const std::string path = Path("held");
    {
        // Has to stay alive to the end of this block: the two tries below run against its hold,
        // and the closing brace is what ends it.
        FileHandle first = GetParam().hold(m_folder.string(), path);
        // The taker is a temporary that is gone at the end of the statement, so a try that
        // succeeds does not block the next one.
        EXPECT_EQ(FileHandle::TakeIfFree(path).isOpen(),
                  GetParam().there && !GetParam().heldByTheFirst);
        EXPECT_EQ(FileHandle::TakeIfFree(path).isOpen(),
                  GetParam().there && !GetParam().heldByTheFirst)
            << "a second try gets the same";
    }
    // Rows with `there` false must still be refused now, which shows that taking a missing file
    // does not create it.
    EXPECT_EQ(FileHandle::TakeIfFree(path).isOpen(), GetParam().there) << "once let go";
}

INSTANTIATE_TEST_SUITE_P(
    Holders, Hold,
    ::testing::Values(HoldCase{"created_held",
                               [](const std::string& folder, const std::string&) {
                                   std::string made;
                                   // The name given here has to match the one in `path`. Were the
                                   // file made under another name, the last try of the test would
                                   // find nothing to take.
                                   FileHandle file =
                                       FileHandle::CreateHeld(folder, "held", "bytes", made);
                                   // EXPECT and not ASSERT in these lambdas: a failing ASSERT
                                   // returns without a value, which does not compile where a
                                   // FileHandle is returned.
                                   EXPECT_TRUE(file.isOpen());
                                   return file;
                               },
                               true},
                      HoldCase{"taken_if_free",
                               [](const std::string&, const std::string& path) {
                                   WriteBytes(path, "left");
                                   FileHandle file = FileHandle::TakeIfFree(path);
                                   EXPECT_TRUE(file.isOpen());
                                   return file;
                               },
                               true},
                      HoldCase{"none",
                               [](const std::string&, const std::string& path) {
                                   // The control row: the file exists and the empty handle holds
                                   // nothing, so both tries must succeed. Without it, a TakeIfFree
                                   // that refused everything during the block would go unnoticed
                                   // there.
                                   WriteBytes(path, "left");
                                   return FileHandle();
                               },
                               false},
                      HoldCase{"deleted_by_its_holder",
                               [](const std::string&, const std::string& path) {
                                   WriteBytes(path, "left");
                                   FileHandle file = FileHandle::TakeIfFree(path);
                                   // Deleted while the handle is still open, and that open handle
                                   // is returned. The tries must fail during its life and after
                                   // it.
                                   file.Delete(path);
                                   return file;
                               },
                               false, false},
                      HoldCase{"a_folder",
                               [](const std::string&, const std::string& path) {
                                   // A folder stands under the name, so it must be refused even
                                   // though no handle is open on it.
                                   MakeFolders(path);
                                   return FileHandle();
                               },
                               false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
