// Exports that the disk refuses: a disk that fills up part way (a small
// tmpfs) and a folder without write permission for a user who is not root.
// Each case runs in a child process, which mounts or drops its rights there
// and reports back; the test process keeps its own mounts and rights.

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FileCommands.h"
#include "OutputFile.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

// Runs one table of exports against a target that cannot take them, then checks the error text,
// the file already there and the folder's entries. Exports() pairs each save function with a maker
// of input for it. RunInChild forks, lets the test's body fill a ReportWriter, and carries the
// facts back through a pipe as a Report. The assertions stay in the parent, since a gtest failure
// recorded in the child would not reach it. Input is prepared before the fork, and the skip,
// exception and child keys are checked before other facts.
constexpr uid_t kNobody = 65534;

// Survey lines that give `points` points under "Sokkia".
std::string SokkiaLines(int points) {
    std::string text = "00NMSDR33 header\r\n";
    // Numbering from 10000 keeps five digits, so the lines are equally long and the text grows
    // evenly with the count: 3000 points run from P10000 to P12999.
    for (int i = 0; i < points; ++i)
        text += "08TP            P" + std::to_string(10000 + i) +
                "1234.567        2345.678        345.678         CODE\r\n";
    return text;
}

// Pentax CSV lines that give `records` angle records.
std::string PentaxLines(int records) {
    std::string text = "PENTAX DUMP HEADER\r\nJOB,1,\r\n";
    // One record takes three lines, so 3000 records give 9000 lines after the two of the header.
    for (int i = 0; i < records; ++i)
        text += "0001AAA 123.4520,\r\n0001BBB  89.5930,\r\n0001PPD    1.5000,\r\n";
    return text;
}

// One way of saving. `text` must build input in the format that `save` reads, and `name` starts
// the report keys, so it has to be unique and free of tabs and line breaks.
struct Export {
    const char* name;
    std::function<void(const std::string& path, const std::string& text)> save;
    std::function<std::string(int records)> text;
};

const std::vector<Export>& Exports() {
    static const std::vector<Export> exports = {
        {"coord",
         [](const std::string& p, const std::string& t) {
             SaveCoordFile(p, t, InstrumentKind::Sokkia, '.');
         },
         SokkiaLines},
        {"dxf",
         [](const std::string& p, const std::string& t) {
             SaveDxfFile(p, t, InstrumentKind::Sokkia, '.');
         },
         SokkiaLines},
        {"raw", [](const std::string& p, const std::string& t) { SaveRawFile(p, t); }, SokkiaLines},
        {"ang", [](const std::string& p, const std::string& t) { SaveAngFile(p, t, 1); },
         PentaxLines},
    };
    return exports;
}

// Joins the names with blanks, so one comparison with "points.txt" shows both that the file is
// there and that nothing else lies beside it.
std::string Entries(const fs::path& folder) {
    std::string joined;
    for (const auto& name : FolderEntries(folder)) joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// What a child saw: one "key\tvalue" line per fact. "skip" holds the reason
// when the child could not set its case up.
using Report = std::map<std::string, std::string>;

// Gathers facts in the child's memory; they are sent once the body has ended. A key may hold
// neither tab nor line break and a value no line break, because the parent splits the text at
// those.
class ReportWriter {
  public:
    void Add(const std::string& key, const std::string& value) {
        m_text += key + '\t' + value + '\n';
    }
    // Runs `save`, adding the FileError's message, or "saved".
    void Try(const std::string& key, const std::function<void()>& save) {
        // A refused save becomes a fact like any other, so the body goes on to look at what the
        // failure left on disk.
        try {
            save();
            Add(key, "saved");
        } catch (const std::exception& e) {
            Add(key, e.what());
        }
    }
    const std::string& Text() const { return m_text; }

  private:
    std::string m_text;
};

// Runs `body` in a child process and gives back what it reported.
Report RunInChild(const std::function<void(ReportWriter&)>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {{"skip", "no pipe"}};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        ReportWriter report;
        try {
            // An exception must stop here: further up, the child would run on inside its copy of
            // the test program.
            body(report);
        } catch (const std::exception& e) {
            report.Add("exception", e.what());
        }
        const std::string& text = report.Text();
        std::size_t done = 0;
        // write may take less than it is offered, so the loop goes on from the first byte not yet
        // sent.
        while (done < text.size()) {
            const ssize_t n = ::write(pipeFds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    // Reads to the end before waiting for the child: a report larger than the pipe holds would
    // block the child in write while the parent waited for it. The end comes once no write end is
    // open, hence the parent's own is closed first.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Report report;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Splits at the first tab, so a value may itself contain tabs.
        const auto tab = line.find('\t');
        if (tab != std::string::npos) report[line.substr(0, tab)] = line.substr(tab + 1);
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report["child"] = "did not end well";
    return report;
}

TEST(FullDiskTest, ExportBiggerThanTheDiskKeepsTheEarlierFileAndLeavesNoTemporary) {
    TempFolder dir("quorvane-disk");
    const fs::path disk = dir.path() / "disk";
    fs::create_directory(disk);
    const std::string target = (disk / "points.txt").string();
    const std::string earlier = "earlier\r\n";
    // Far more than 64 KiB from every export; a few KiB; less than that.
    const struct {
        const char* name;
        int records;
    } sizes[] = {{"big", 3000}, {"small", 20}, {"smaller", 1}};

    // What each export writes where there is room.
    std::map<std::string, std::string> texts, expected;
    // The references are written beside the mount point, not in it, so the small disk does not
    // limit them. The child sees both maps through its copy of the memory.
    for (const Export& e : Exports()) {
        for (const auto& size : sizes) {
            const std::string key = std::string(e.name) + " " + size.name;
            texts[key] = e.text(size.records);
            const std::string reference = dir / key;
            e.save(reference, texts[key]);
            expected[key] = ReadWholeFile(reference);
        }
    }

    const Report report = RunInChild([&](ReportWriter& r) {
        // A mount of our own, seen by this child only.
        if (::unshare(CLONE_NEWNS) != 0)
            return r.Add("skip", std::string("no mount namespace: ") + std::strerror(errno));
        // A new namespace can still share mount events with the one it was copied from; without
        // this step the tmpfs could appear outside the child.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return r.Add("skip", std::string("mounts not private: ") + std::strerror(errno));
        if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
            return r.Add("skip", std::string("cannot mount a tmpfs: ") + std::strerror(errno));
        for (const Export& e : Exports()) {
            const std::string name = e.name;
            // Each export starts from the same nine bytes.
            WriteWholeFile(target, earlier);
            r.Try(name + " big", [&] { e.save(target, texts.at(name + " big")); });
            r.Add(name + " earlier kept", ReadWholeFile(target) == earlier ? "yes" : "no");
            r.Add(name + " entries", Entries(disk));
            // With room, the file is replaced whole, growing and shrinking.
            for (const char* size : {"small", "smaller"}) {
                r.Try(name + " " + size, [&] { e.save(target, texts.at(name + " " + size)); });
                r.Add(name + " " + size + " whole",
                      ReadWholeFile(target) == expected.at(name + " " + size) ? "yes" : "no");
            }
            r.Add(name + " entries after", Entries(disk));
            // Frees the room and the name for the next export.
            fs::remove(target);
        }
    });
    if (report.count("skip")) GTEST_SKIP() << report.at("skip");
    // Comes before the at() calls below, which would throw for facts a broken-off body never
    // added.
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    ASSERT_EQ(report.count("child"), 0u);

    for (const Export& e : Exports()) {
        const std::string name = e.name;
        SCOPED_TRACE(name);
        // Guards the test's own premise: an export that fitted into 64 KiB would not fill the
        // disk.
        ASSERT_GT(expected.at(name + " big").size(), 64u * 1024);
        ASSERT_GT(expected.at(name + " small").size(), expected.at(name + " smaller").size());
        EXPECT_EQ(report.at(name + " big"),
                  "Cannot write file \"" + target + "\": No space left on device");
        EXPECT_EQ(report.at(name + " earlier kept"), "yes");
        EXPECT_EQ(report.at(name + " entries"), "points.txt");
        EXPECT_EQ(report.at(name + " small"), "saved");
        EXPECT_EQ(report.at(name + " small whole"), "yes");
        EXPECT_EQ(report.at(name + " smaller"), "saved");
        EXPECT_EQ(report.at(name + " smaller whole"), "yes");
        EXPECT_EQ(report.at(name + " entries after"), "points.txt");
    }
}

// Root writes into any folder, so the exports run as the unprivileged user
// "nobody" in a folder that user owns but may not write to.
TEST(NoPermissionTest, FolderWithoutWritePermissionKeepsTheEarlierFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become another user; files_test covers this for a user";
    TempFolder dir("quorvane-disk");
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    const std::string target = (locked / "points.txt").string();
    const std::string fresh = (locked / "new.txt").string();
    WriteWholeFile(target, "earlier\r\n");
    // Opens the outer folder to other users, so that the refusal comes from `locked` and not from
    // the path to it.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(locked.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chown(target.c_str(), kNobody, kNobody), 0);
    // 0555 lets the owner list and enter the folder but not create, rename or remove entries, even
    // though the file in it is the owner's.
    ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);

    const Report report = RunInChild([&](ReportWriter& r) {
        // The order matters: groups go first, because after the user ID has changed the process
        // may no longer change them. Setting real, effective and saved IDs leaves no way back to
        // root.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
            ::setresuid(kNobody, kNobody, kNobody) != 0)
            return r.Add("skip", std::string("cannot become nobody: ") + std::strerror(errno));
        for (const Export& e : Exports()) {
            r.Try(std::string(e.name) + " over", [&] { e.save(target, e.text(50)); });
            r.Try(std::string(e.name) + " new", [&] { e.save(fresh, e.text(50)); });
        }
    });
    if (report.count("skip")) GTEST_SKIP() << report.at("skip");
    ASSERT_EQ(report.count("exception"), 0u) << report.at("exception");
    ASSERT_EQ(report.count("child"), 0u);

    for (const Export& e : Exports()) {
        SCOPED_TRACE(e.name);
        // Saving over an existing file also fails at creating, before any data is written, and the
        // message names the file asked for.
        EXPECT_EQ(report.at(std::string(e.name) + " over"),
                  "Cannot create file \"" + target + "\": Permission denied");
        EXPECT_EQ(report.at(std::string(e.name) + " new"),
                  "Cannot create file \"" + fresh + "\": Permission denied");
    }
    EXPECT_EQ(ReadWholeFile(target), "earlier\r\n");
    // One entry proves two things: new.txt was not created and no temporary stayed behind.
    EXPECT_EQ(Entries(locked), "points.txt");
    ::chmod(locked.c_str(), 0755);
}

}  // namespace
