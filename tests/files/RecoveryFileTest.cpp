// The recovery file of a receive, on real files in a temporary folder: what is
// appended comes back at the next start, whole or up to a torn last write; a
// file a running program holds is left to it; a removed one is gone.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "FileHandle.h"
#include "OutputFile.h"
#include "RecoveryFile.h"
#include "SyncRecorder.h"
#include "TestFiles.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace rf = recovery_format;

constexpr std::int64_t kStarted = 1797343320;  // 15 Dec 2026 14:02 UTC

// A repeatable byte pattern, so a test can build the expected bytes anew from index and size, even
// in another process. It wraps at 256 and takes in zero bytes and line breaks: Chunk(1, 3) is 37,
// 48, 59. Indexes below 256 differ in their first byte, because 37 is odd, so chunks that change
// places show up.
std::string Chunk(int index, std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>((index * 37 + static_cast<int>(i) * 11) % 256));
    return bytes;
}

class RecoveryFileTest : public TempFolderTest {
  protected:
    std::string Folder() const { return m_folder.string(); }
    // Taking a receive also holds its file, and the returned objects own that hold. A test that
    // wants to look again must first drop what an earlier call gave it.
    std::vector<std::unique_ptr<RecoveryFile>> Pending() const {
        return TakePendingReceives(Folder());
    }
    // The one file the folder holds.
    fs::path OnlyFile() const {
        // The count is an EXPECT because ASSERT cannot be used in a function that returns a value.
        // The empty path returned below keeps front() off an empty list after that failure.
        const auto names = FolderEntries(m_folder);
        EXPECT_EQ(names.size(), 1u);
        return names.empty() ? fs::path() : m_folder / names.front();
    }
};

// The round trip of a receive: the text is checked while the file is still held, then the raw
// bytes on disk, then what the next start takes over.
TEST_F(RecoveryFileTest, WhatWasAppendedComesBackAtTheNextStartWithItsTime) {
    std::string sent;
    {
        auto file = RecoveryFile::Create(Folder(), kStarted);
        for (int i = 0; i < 20; ++i) {
            // Sizes run from 1 to 1 + 19 * 53 = 1008 bytes, 10090 bytes in all, so records of many
            // lengths follow one another.
            const std::string chunk = Chunk(i, 1 + i * 53);
            file->Append(chunk);
            sent += chunk;
        }
        file->Append("");  // nothing: no record
        file->Finish();
        // Size counts the received bytes alone, without the header and the head of each record, so
        // it equals the length of the text and not that of the file.
        EXPECT_EQ(file->Size(), sent.size());
        EXPECT_EQ(file->ReadBytes(), sent);
    }  // the program ends without a save
    // Read before a program holds it again: Windows lets no one else read it then.
    EXPECT_EQ(ReadBytes(OnlyFile()), [&] {
        // The expected file is built from the format's own functions: one header with the start
        // time, then one record per non-empty append. A record for the empty append, or chunks
        // merged into one, would make the bytes differ.
        std::string file = rf::Header(kStarted);
        for (int i = 0; i < 20; ++i) file += rf::Record(Chunk(i, 1 + i * 53));
        return file;
    }()) << "the chunks are appended, the text never rewritten";
    auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]->Started(), kStarted);
    EXPECT_EQ(pending[0]->Size(), sent.size());
    // Compared inside EXPECT_TRUE so that a failure does not print ten thousand binary bytes.
    EXPECT_TRUE(pending[0]->ReadBytes() == sent);
}

// The hold lasts as long as the RecoveryFile object, not as long as the writing: Finish keeps it,
// and destroying the object lets it go without deleting the file.
TEST_F(RecoveryFileTest, AFileARunningProgramHoldsIsLeftToIt) {
    auto writing = RecoveryFile::Create(Folder(), kStarted);
    writing->Append("08TP");
    EXPECT_TRUE(Pending().empty()) << "taken while its receive is still being written";
    writing->Finish();
    EXPECT_TRUE(Pending().empty()) << "taken while its program still shows the receive";

    // Destroying the object stands for the end of the program. The file stays, and from here
    // another start may take it.
    writing.reset();
    auto restored = Pending();
    ASSERT_EQ(restored.size(), 1u);
    // The program that restored it holds it now, until it saves or discards.
    EXPECT_TRUE(Pending().empty());
    // Letting go of a restored receive without Remove puts it back on offer, so a second crash
    // before the save loses nothing.
    restored.clear();
    EXPECT_EQ(Pending().size(), 1u);
}

TEST_F(RecoveryFileTest, ASavedOrDiscardedReceiveLeavesNothing) {
    auto file = RecoveryFile::Create(Folder(), kStarted);
    file->Append("a dump");
    file->Remove();
    file->Remove();  // once is enough
    EXPECT_TRUE(FolderEntries(m_folder).empty());
    // The destructor must also cope with an object whose file has already been removed.
    file.reset();

    // The temporary dies at the end of the statement, which closes the file and drops the hold.
    // This is the short way these tests leave a receive behind from a program that ended without
    // saving.
    RecoveryFile::Create(Folder(), kStarted)->Append("left");
    auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    pending[0]->Remove();
    EXPECT_TRUE(FolderEntries(m_folder).empty());
}

// The files are made in the order second, first, third, so neither the order of creation nor its
// reverse can pass for the order by start time.
TEST_F(RecoveryFileTest, SeveralReceivesComeBackOldestFirst) {
    RecoveryFile::Create(Folder(), kStarted + 60)->Append("second");
    RecoveryFile::Create(Folder(), kStarted)->Append("first");
    RecoveryFile::Create(Folder(), kStarted + 7200)->Append("third");
    auto pending = Pending();
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0]->ReadBytes(), "first");
    EXPECT_EQ(pending[1]->ReadBytes(), "second");
    EXPECT_EQ(pending[2]->ReadBytes(), "third");
}

TEST_F(RecoveryFileTest, AMissingFolderIsMadeAndAnUnwritableOneNamed) {
    // Looking for receives in a folder that does not exist is the normal first start: an empty
    // list, no exception.
    EXPECT_TRUE(TakePendingReceives(Path("none")).empty());
    const std::string nested = Path("data") + "/Quorvane/recovery";
    RecoveryFile::Create(nested, kStarted)->Append("x");
    EXPECT_EQ(TakePendingReceives(nested).size(), 1u);

    // A plain file stands where a folder is needed, so creating the folder fails whatever rights
    // the user has.
    WriteBytes(Path("a file"), "not a folder");
    try {
        RecoveryFile::Create(Path("a file") + "/recovery", kStarted);
        FAIL() << "no FileError";
    } catch (const FileError& e) {
        // The text searched for has no closing quote after the path, so the message may name
        // either the blocking file or the folder below it.
        EXPECT_NE(std::string(e.what()).find("Cannot create folder \"" + Path("a file")),
                  std::string::npos)
            << e.what();
    }
}

// ---- what reaches the disk -------------------------------------------------

using Kind = file_sync::Kind;

struct FoldersCase {
    const char* name;
    std::vector<std::string> existing;  // made before, under the temporary folder
    // The folders synced, under the temporary folder ("" for itself).
    std::vector<std::string> synced;
};
void PrintTo(const FoldersCase& row, std::ostream* out) { *out << row.name; }

class FoldersMade : public RecoveryFileTest, public ::testing::WithParamInterface<FoldersCase> {};

// A folder made is in its parent only once the parent is synced; until then
// a power cut takes it, and the recovery file in it, away.
TEST_P(FoldersMade, EachIsSyncedIntoItsParentAndTheFileIntoItsFolder) {
    // Made before the recorder exists, so that the setup cannot add to the list of syncs.
    for (const std::string& folder : GetParam().existing) fs::create_directories(Path(folder));
    SyncRecorder disk;
    RecoveryFile::Create(Path("data/Quorvane/recovery"), kStarted)->Append("x");
    std::vector<std::string> expected;
    for (const std::string& folder : GetParam().synced)
        expected.push_back(folder.empty() ? Folder() : Path(folder));
    // The vectors are compared whole, so order and repeats count: the outermost folder comes
    // first, and the recovery folder, which gains the file's own entry, comes last.
    EXPECT_EQ(disk.Synced(Kind::Folder), expected);
}

// With nothing there, three folders are made and four are synced: the temporary folder for "data",
// "data" for the next one, that one for "recovery", and "recovery" for the file. With all of them
// there, the last sync alone remains.
INSTANTIATE_TEST_SUITE_P(
    Chains, FoldersMade,
    ::testing::Values(
        FoldersCase{"three_made", {}, {"", "data", "data/Quorvane", "data/Quorvane/recovery"}},
        FoldersCase{
            "the_last_made", {"data/Quorvane"}, {"data/Quorvane", "data/Quorvane/recovery"}},
        FoldersCase{"none_made", {"data/Quorvane/recovery"}, {"data/Quorvane/recovery"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedSyncCase {
    const char* name;
    Kind kind;
    std::string refused;        // the end of the name whose sync fails
    std::string words;          // the failure's words, up to the name
    // The folder rows include the closing quote, so a message about "data/recovery" cannot pass
    // for one about "data".
    std::string named;          // the start of the name, under the temporary folder
    std::string fileName = "";  // the start of a file's name in that folder
};
void PrintTo(const RefusedSyncCase& row, std::ostream* out) { *out << row.name; }

class RefusedSync : public RecoveryFileTest,
                    public ::testing::WithParamInterface<RefusedSyncCase> {};

// The size is compared first because the subtraction is unsigned and would wrap when the text is
// shorter than the ending.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A sync the disk refuses is reported like a write that fails, and the
// receive goes on without a recovery file rather than with one a power cut
// may take.
TEST_P(RefusedSync, IsReportedAndLeavesNoRecoveryFile) {
    const RefusedSyncCase& row = GetParam();
    const std::string folder = Path("data/recovery");
    {
        // The recorder lives in this block alone. Once it is gone syncs go through again, which
        // the second Create below depends on.
        SyncRecorder disk;
        // A folder's full path is known beforehand. The file's name is chosen inside Create, so
        // the refusal goes by its ending, ".rcv".
        disk.Refuse(row.kind, row.kind == Kind::Folder ? Path(row.refused) : row.refused,
                    "Input/output error");
        std::string what = "no FileError";
        try {
            RecoveryFile::Create(folder, kStarted);
        } catch (const FileError& e) {
            what = e.what();
        }
        std::string start = row.words + " \"" + Path(row.named);
        // The library joins folder and file with the platform's separator, a backslash on Windows,
        // while the folders in the table are written with slashes.
        if (!row.fileName.empty())
            start += static_cast<char>(fs::path::preferred_separator) + row.fileName;
        // Only the start is compared, as the rest of a file's name differs from run to run. The
        // ending with the system's reason is checked separately.
        EXPECT_EQ(what.substr(0, start.size()), start);
        EXPECT_TRUE(EndsWith(what, "\": Input/output error")) << what;
        // Depending on which sync was refused, the folder may not have been made at all. If it is
        // there, it must hold no half-made file.
        if (fs::exists(folder)) {
            EXPECT_TRUE(FolderEntries(folder).empty());
        }
    }
    RecoveryFile::Create(folder, kStarted)->Append("x");
    EXPECT_EQ(TakePendingReceives(folder).size(), 1u) << "the next receive is kept";
}

INSTANTIATE_TEST_SUITE_P(
    Disks, RefusedSync,
    ::testing::Values(RefusedSyncCase{"the_recovery_folder", Kind::Folder, "data/recovery",
                                      "Cannot sync folder", "data/recovery\""},
                      RefusedSyncCase{"a_folder_above_it", Kind::Folder, "data",
                                      "Cannot sync folder", "data\""},
                      RefusedSyncCase{"the_file", Kind::File, ".rcv", "Cannot write file",
                                      "data/recovery", "receive-"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailedSyncCase {
    const char* name;
    bool onTheSyncingThread;
};
void PrintTo(const FailedSyncCase& row, std::ostream* out) { *out << row.name; }

class FailedSync : public RecoveryFileTest, public ::testing::WithParamInterface<FailedSyncCase> {};

// What a failed sync held may be lost although a later sync of the file goes
// through: every later sync says so again, never silently good.
TEST_P(FailedSync, IsReportedAgainByEveryLaterSync) {
    // Create syncs the new file itself, so it runs before the refusal is set up. The failure then
    // meets a sync of appended data.
    auto file = RecoveryFile::Create(Folder(), kStarted);
    SyncRecorder disk;
    disk.Refuse(Kind::File, file->Path(), "Input/output error", 1);
    // On this path the failure may happen on the syncing thread, where nobody can catch it. It has
    // to be kept and thrown from the next Finish or Sync of the caller.
    if (GetParam().onTheSyncingThread) file->SyncEvery(std::chrono::milliseconds(1));
    const std::string words = "Cannot write file \"" + file->Path() + "\": Input/output error";
    for (const char* chunk : {"first", "second"}) {
        // Append stands outside the try: it must go on taking bytes after a failed sync without
        // throwing, and also after Finish.
        file->Append(chunk);
        // Two chunks with two calls each make four reports. The refusal accounts for the first;
        // the others show that the error is remembered.
        for (const auto& [call, sync] :
             {std::pair{"Finish", &RecoveryFile::Finish}, std::pair{"Sync", &RecoveryFile::Sync}}) {
            std::string what = "no FileError";
            try {
                ((*file).*sync)();
            } catch (const FileError& e) {
                what = e.what();
            }
            EXPECT_EQ(what, words) << call << " after " << chunk;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Syncs, FailedSync,
                         ::testing::Values(FailedSyncCase{"called", false},
                                           FailedSyncCase{"on_the_syncing_thread", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecoveryFileTest, AppendsFromTheReceiveWhileTheSyncingThreadRuns) {
    auto file = RecoveryFile::Create(Folder(), kStarted);
    file->SyncEvery(std::chrono::milliseconds(1));
    std::string sent;
    std::thread receive([&] {
        // Chunks of 1 to 97 bytes, without a pause, while the other thread syncs about every
        // millisecond. The test's own string needs no lock, since this thread alone touches it
        // until the join.
        for (int i = 0; i < 2000; ++i) {
            const std::string chunk = Chunk(i, 1 + i % 97);
            file->Append(chunk);
            sent += chunk;
        }
    });
    receive.join();
    file->Finish();
    EXPECT_TRUE(file->ReadBytes() == sent);
    file->SyncEvery(std::chrono::milliseconds(1));  // and once more, ended by the destructor
    file->Append("end");
    file.reset();
    auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(pending[0]->ReadBytes() == sent + "end");
}

// ---- names -------------------------------------------------------------------

TEST_F(RecoveryFileTest, ANameAnotherProgramsFileHasIsLeftToIt) {
    // The name starts with the same second as kStarted, the case in which two programs could meet
    // on one name.
    const std::string name = "receive-1797343320-1-0.rcv";
    const std::string theirs = rf::Header(kStarted) + rf::Record("another program's receive");
    WriteBytes(Path(name), theirs);
    std::string path;
    // A name already taken gives a handle that is not open, rather than an exception or a replaced
    // file, which lets a caller try another name.
    EXPECT_FALSE(FileHandle::CreateHeld(Folder(), name, rf::Header(kStarted), path).isOpen());
    EXPECT_EQ(ReadBytes(Path(name)), theirs);
    EXPECT_EQ(FolderEntries(m_folder), std::vector<std::string>{name}) << "a file of its own left";
}

#ifdef __linux__
// Programs in containers of their own see the same pid, here 1, each in a
// pid namespace of its own, and may start a receive in the same second.
TEST_F(RecoveryFileTest, ProgramsWithTheSamePidKeepAReceiveEach) {
    for (const char* chunk : {"first", "second"}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // unshare moves later children into the new namespace, not the caller itself, hence
            // the second fork, whose child becomes pid 1 there. Exit code 2 means the system does
            // not allow this and turns into a skip below. The children leave through _exit, so
            // they never run the fixture's cleanup of the shared folder.
            if (::unshare(CLONE_NEWPID) != 0) ::_exit(2);
            const pid_t first = ::fork();
            if (first == 0) {
                if (::getpid() != 1) ::_exit(3);
                try {
                    RecoveryFile::Create(Folder(), kStarted)->Append(chunk);
                } catch (const FileError&) {
                    ::_exit(1);
                }
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(first, &status, 0);
            ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 4);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
            GTEST_SKIP() << "no pid namespace for this user";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    auto pending = Pending();
    ASSERT_EQ(pending.size(), 2u) << "one receive took the other's place";
    std::vector<std::string> kept = {pending[0]->ReadBytes(), pending[1]->ReadBytes()};
    // Both receives started in the same second, so their order says nothing and is taken out of
    // the comparison.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first", "second"}));
}
#endif

// ---- a write torn by a power cut, or a file that is none ---------------------

struct TornCase {
    const char* name;
    // The file as the crash left it, from the file as written.
    std::string (*spoil)(std::string file);
    std::string recovered;  // of the chunks "first", "second", "third"
};
void PrintTo(const TornCase& row, std::ostream* out) { *out << row.name; }

class TornFile : public RecoveryFileTest, public ::testing::WithParamInterface<TornCase> {};

TEST_P(TornFile, GivesTheRecordsBeforeTheTear) {
    {
        auto file = RecoveryFile::Create(Folder(), kStarted);
        // No Finish before the object goes: the appended records must be in the file without it.
        for (const char* chunk : {"first", "second", "third"}) file->Append(chunk);
    }
    const fs::path path = OnlyFile();
    WriteBytes(path, GetParam().spoil(ReadBytes(path)));
    auto pending = Pending();
    // A receive without one whole record is not offered, and looking for receives also deletes its
    // file, so that it does not come up at each start.
    if (GetParam().recovered.empty()) {
        EXPECT_TRUE(pending.empty());
        EXPECT_TRUE(FolderEntries(m_folder).empty()) << "an empty one stays behind";
        return;
    }
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]->ReadBytes(), GetParam().recovered);
    // Size must agree with the records that were accepted, not with the damaged file's length.
    EXPECT_EQ(pending[0]->Size(), GetParam().recovered.size());
}

// Cuts fromEnd bytes off the end; it must not exceed the file's size, or the subtraction wraps and
// resize throws.
std::string CutInto(std::string file, std::size_t fromEnd) {
    file.resize(file.size() - fromEnd);
    return file;
}

// The last record is its head plus the 5 bytes of "third". Cutting 5 leaves the head alone, 5 + 3
// leaves a head three bytes short, and kRecordHead + 5 removes the whole record.
INSTANTIATE_TEST_SUITE_P(
    Tears, TornFile,
    ::testing::Values(
        TornCase{"whole", [](std::string f) { return f; }, "firstsecondthird"},
        TornCase{"last_record_short_of_a_byte", [](std::string f) { return CutInto(f, 1); },
                 "firstsecond"},
        TornCase{"last_record_head_only", [](std::string f) { return CutInto(f, 5); },
                 "firstsecond"},
        TornCase{"last_record_head_torn", [](std::string f) { return CutInto(f, 5 + 3); },
                 "firstsecond"},
        TornCase{"zeros_in_place_of_the_last_record",
                 [](std::string f) {
                     const std::size_t size = rf::kRecordHead + 5;
                     return CutInto(f, size) + std::string(size, '\0');
                 },
                 "firstsecond"},
        TornCase{"a_byte_of_the_last_record_spoilt",
                 [](std::string f) {
                     // Turns the "r" of "third" into "R". All lengths still fit, so only a check
                     // over the record's content can reject it.
                     f[f.size() - 2] ^= 0x20;
                     return f;
                 },
                 "firstsecond"},
        TornCase{"a_length_beyond_the_end",
                 [](std::string f) {
                     // Steps back over the 5 bytes of text and the head to the start of the last
                     // record, then changes the third byte of its head. The length must be checked
                     // against what is left of the file before anything is read by it.
                     f[f.size() - 5 - rf::kRecordHead + 2] = 0x7F;
                     return f;
                 },
                 "firstsecond"},
        TornCase{"garbage_after_the_records",
                 [](std::string f) {
                     // The explicit count of 10 is needed because the bytes contain zeros: without
                     // it the string would end after the first byte.
                     return f + std::string("\x05\x00\x00\x00\x01\x02\x03\x04\x05\x06", 10);
                 },
                 "firstsecondthird"},
        TornCase{"nothing_but_the_header", [](std::string) { return rf::Header(kStarted); }, ""},
        TornCase{"the_header_torn",
                 [](std::string) { return std::string(rf::kMagic.substr(0, 5)); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Each file breaks one condition: the first has a fitting name but another magic, the other two
// have valid content under names that do not fit. None may be offered or deleted, unlike an empty
// receive of this format.
TEST_F(RecoveryFileTest, FilesThatAreNoRecoveryFilesAreLeftAlone) {
    WriteBytes(Path("receive-1-2-3.rcv"), "QRVRECV2 a later program's file");
    WriteBytes(Path("notes.txt"), rf::Header(kStarted) + rf::Record("x"));
    WriteBytes(Path(".receive-1-2-4.rcv.new"), rf::Header(kStarted) + rf::Record("x"));
    EXPECT_TRUE(Pending().empty());
    EXPECT_EQ(FolderEntries(m_folder).size(), 3u);
}

// ---- the question ------------------------------------------------------------

struct QuestionCase {
    const char* name;
    std::uint64_t bytes;
    std::int64_t started;
    const char* question;
};
void PrintTo(const QuestionCase& row, std::ostream* out) { *out << row.name; }

class Question : public ::testing::TestWithParam<QuestionCase> {
  protected:
    // The questions show local time, so the zone is fixed to UTC; otherwise the expected hours
    // would depend on the machine.
    void SetUp() override {
#ifdef _WIN32
        _putenv_s("TZ", "UTC0");
        _tzset();
#else
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
#endif
    }
};

TEST_P(Question, NamesTheBytesAndWhenTheyCame) {
    EXPECT_EQ(RestoreQuestion(GetParam().bytes, GetParam().started), GetParam().question);
}

// The rows sit at the edges of the wording: 1 takes "byte", 999 has no comma and 1,000 the first
// one, 12,345,678 has two. The day has no leading zero, the hour does: "5 Jan 05:05".
INSTANTIATE_TEST_SUITE_P(
    Receives, Question,
    ::testing::Values(
        QuestionCase{"grouped", 6462, kStarted,
                     "A receive of 6,462 bytes from 15 Dec 14:02 was not saved. Restore it?"},
        QuestionCase{"one_byte", 1, kStarted,
                     "A receive of 1 byte from 15 Dec 14:02 was not saved. Restore it?"},
        QuestionCase{"three_digits_early_morning", 999, 1767589500,
                     "A receive of 999 bytes from 5 Jan 05:05 was not saved. Restore it?"},
        QuestionCase{"millions_at_midnight", 12345678, 1798761540,
                     "A receive of 12,345,678 bytes from 31 Dec 23:59 was not saved. Restore it?"},
        QuestionCase{"thousand", 1000, kStarted,
                     "A receive of 1,000 bytes from 15 Dec 14:02 was not saved. Restore it?"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the fixture for its time zone alone. As a TEST_F it has no parameter, so GetParam must not
// be called here.
TEST_F(Question, BeforeADiscardNamesTheSameReceive) {
    EXPECT_EQ(DiscardQuestion(6462, kStarted),
              "Discard the receive of 6,462 bytes from 15 Dec 14:02? It cannot be restored "
              "afterwards.");
    EXPECT_EQ(DiscardQuestion(1, kStarted),
              "Discard the receive of 1 byte from 15 Dec 14:02? It cannot be restored afterwards.");
}

#ifdef __linux__
// The hold on a file taken over is a lock that a network home (NFS) grants
// only on a file open for writing.
TEST_F(RecoveryFileTest, AFileTakenOverIsOpenForWriting) {
    RecoveryFile::Create(Folder(), kStarted)->Append("left by a program that ended");
    const auto taken = Pending();
    ASSERT_EQ(taken.size(), 1u);
    int flags = -1;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // An entry may vanish while the folder is being read. read_symlink then gives an empty
        // path, which matches nothing and is skipped.
        if (fs::read_symlink(entry.path(), ec) != fs::path(taken[0]->Path())) continue;
        const std::string info = ReadBytes("/proc/self/fdinfo/" + entry.path().filename().string());
        const auto at = info.find("flags:");
        ASSERT_NE(at, std::string::npos) << info;
        // Linux prints the flags in octal, hence base 8; the 6 skips "flags:", and stol passes
        // over the blank after it.
        flags = static_cast<int>(std::stol(info.substr(at + 6), nullptr, 8));
    }
    ASSERT_NE(flags, -1) << "the taken file is not open";
    // The mask leaves the access mode alone, as other flags share the number: octal 0100002
    // becomes 2, which is O_RDWR.
    EXPECT_EQ(flags & O_ACCMODE, O_RDWR);
}
#endif

#ifndef _WIN32
// A program killed while it appends loses nothing it had appended, and the
// system lets go of its hold.
TEST_F(RecoveryFileTest, AKilledProgramLosesNothingItHadAppended) {
    // The pipe tells the parent when all appends are done, so the kill cannot come too early and
    // no sleep is needed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto file = RecoveryFile::Create(Folder(), kStarted);
        file->SyncEvery(std::chrono::milliseconds(1000));
        for (int i = 0; i < 100; ++i) file->Append(Chunk(i, 100));
        const char one = 1;
        (void)!::write(ready[1], &one, 1);
        // Waits to be killed. SIGKILL runs no destructor and flushes no buffer, so what is found
        // afterwards is what Append itself had handed to the system.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char got = 0;
    // The parent has closed its own writing end, so a child that dies early gives a read of 0 and
    // a failed test instead of an endless wait.
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    EXPECT_TRUE(Pending().empty()) << "taken from a program still running";
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure it has ended and its hold is released before the folder is
    // searched again.
    int status = 0;
    ::waitpid(child, &status, 0);
    std::string sent;
    for (int i = 0; i < 100; ++i) sent += Chunk(i, 100);
    auto pending = Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_TRUE(pending[0]->ReadBytes() == sent);
}
#endif

}  // namespace
