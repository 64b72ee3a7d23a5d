// quorvane-cli plot end to end: the tool run as a separate process on real
// files, its SVG read back by Python's XML parser.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "TestFiles.h"

namespace {

// Each test writes its input files into the fixture's folder, runs the tool through a shell that
// has changed into that folder, and checks the exit status together with the files the run left.
// Cli overwrites .out and .err at every run, so a test must read them before it starts the tool
// again. ReadSvg passes a drawing through a Python script that reduces it to plain lines, so most
// of what is compared is the content and not the exact SVG text.
struct CliRun {
    int status;
    std::string err;
};

// Prints the number of marks, then every name, one a line, then the scale
// bar's text, or the message of an empty drawing.
const char kReader[] = R"PY(
import sys, xml.etree.ElementTree as ET
svg = '{http://www.w3.org/2000/svg}'
root = ET.parse(sys.argv[1]).getroot()
groups = {g.get('class'): g for g in root.iter(svg + 'g')}
print('marks', len(groups['marks']) if 'marks' in groups else 0)
for t in groups['names'] if 'names' in groups else []:
    print('name', t.text)
for t in root.iter(svg + 'text'):
    if t.get('class') == 'message':
        print('message', t.text)
for t in groups['scale'].iter(svg + 'text') if 'scale' in groups else []:
    print('scale', t.text)
)PY";

class CliPlot : public TempFolderTest {
  protected:
    // The result carries standard error only; standard output stays in .out. The arguments reach
    // the shell unquoted, so one string can hold several words, but the shell also interprets
    // special characters in it. LC_ALL=C keeps the system's error texts in English, which the "No
    // such file" case relies on.
    CliRun Cli(const std::string& args) {
        const std::string command = "cd '" + m_folder.string() +
                                    "' && LC_ALL=C '" QUORVANE_CLI "' " + args +
                                    " </dev/null >.out 2>.err";
        // std::system returns a wait status, not the exit code. The -1 matches none of the
        // expected statuses, so an abnormal end fails the test.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(Path(".err"))};
    }
    std::string ReadSvg(const std::string& name) {
        WriteBytes(Path("reader.py"), kReader);
        // Python's errors go to read.txt too, so a drawing that is not well-formed XML fails below
        // with the parser's own message.
        const std::string command = "/usr/bin/python3 '" + Path("reader.py") + "' '" + Path(name) +
                                    "' >'" + Path("read.txt") + "' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadBytes(Path("read.txt"));
        return ReadBytes(Path("read.txt"));
    }
};

TEST_F(CliPlot, DrawsOneMarkAndOneNamePerPointOfTheFixture) {
    WriteBytes(Path("points.txt"), Fixture("map-points.txt"));
    CliRun run = Cli("plot --instrument sokkia points.txt map.svg");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadSvg("map.svg"), "marks 4\nname P1\nname P2\nname P3\nname P4\nscale 10 m\n");

    // The same drawing on standard output, at another size, axes swapped.
    run = Cli("plot --swap-axes --width 300 --height=200 points.txt - ");
    EXPECT_EQ(run.status, 0) << run.err;
    WriteBytes(Path("out.svg"), ReadBytes(Path(".out")));
    EXPECT_EQ(ReadSvg("out.svg"), "marks 4\nname P1\nname P2\nname P3\nname P4\nscale 50 m\n");
    EXPECT_NE(ReadBytes(Path("out.svg")).find("width=\"300\" height=\"200\""), std::string::npos);
}

TEST_F(CliPlot, NoPointsGiveADrawingThatSaysSo) {
    WriteBytes(Path("points.txt"), Fixture("map-points.txt"));
    // The same fixture gives four points when read as sokkia and none as zeiss. That still counts
    // as success: status 0 and a drawing that holds a message.
    CliRun run = Cli("plot --instrument zeiss points.txt map.svg");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadSvg("map.svg"), "marks 0\nmessage No points in the received lines (Zeiss R4)\n");
}

TEST_F(CliPlot, FailuresAndUsage) {
    // Status 1 goes with a file that cannot be opened or created, status 2 with a command line the
    // tool rejects. The width 10001 is one past the accepted maximum.
    const struct {
        const char* args;
        int status;
        const char* errStart;
    } cases[] = {
        {"plot missing.txt map.svg", 1, "Cannot open file \"missing.txt\": No such file"},
        {"plot points.txt no-such-folder/map.svg", 1,
         "Cannot create file \"no-such-folder/map.svg\""},
        {"plot --instrument theodolite points.txt map.svg", 2,
         "quorvane-cli plot: unknown instrument"},
        {"plot points.txt", 2, "quorvane-cli plot: expects 2 file names"},
        {"plot --width 0 points.txt map.svg", 2, "quorvane-cli plot: --width takes a whole number"},
        {"plot --width 10001 points.txt map.svg", 2,
         "quorvane-cli plot: --width takes a whole number of pixels from 16 to 10000"},
        {"plot --height 12x points.txt map.svg", 2,
         "quorvane-cli plot: --height takes a whole number"},
        {"plot --swap-axes=yes points.txt map.svg", 2,
         "quorvane-cli plot: option --swap-axes takes no value"},
    };
    WriteBytes(Path("points.txt"), Fixture("map-points.txt"));
    for (const auto& c : cases) {
        CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        // Searching backwards from position 0 can match only at the very start, so 0 means the
        // message begins with errStart; whatever follows is not compared.
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << c.args << ": " << run.err;
    }
    // Several rows name map.svg as a usable output, so this shows that a failed run creates no
    // drawing.
    EXPECT_FALSE(std::filesystem::exists(Path("map.svg")));

    EXPECT_EQ(Cli("plot --help").status, 0);
    EXPECT_EQ(ReadBytes(Path(".out")).rfind("Usage: quorvane-cli plot", 0), 0u);
    EXPECT_EQ(Cli("--help").status, 0);
    EXPECT_NE(ReadBytes(Path(".out")).find("  plot "), std::string::npos);
}

}  // namespace
