// quorvane-cli's file commands end to end: real files in a temporary folder,
// the tool run as a separate process.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "OutputFile.h"
#include "RunProgram.h"
#include "TestFiles.h"

namespace fs = std::filesystem;

namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

class CliFiles : public TempFolderTest {
  protected:
    int m_runs = 0;
    std::string P(const std::string& name) const { return Path(name); }
    void Put(const std::string& name, const std::string& bytes) { WriteWholeFile(P(name), bytes); }
    std::string Get(const std::string& name) const { return ReadWholeFile(P(name)); }

    // Runs the tool in the temporary folder with `args` (words separated by
    // blanks) and an optional standard input file.
    CliRun Cli(const std::string& args, const std::string& stdinFile = "") {
        std::vector<std::string> words;
        std::istringstream split(args);
        for (std::string word; split >> word;) words.push_back(word);
        // A fresh name each run: Wine may still hold the last run's files.
        const std::string number = std::to_string(++m_runs);
        const std::string out = ".out" + number, err = ".err" + number;
        const ProgramRun program =
            RunProgram(QUORVANE_CLI, words, m_folder.string(), stdinFile, P(out), P(err));
        CliRun run{program.status, Get(out), program.failure.empty() ? Get(err) : program.failure};
        fs::remove(P(out));
        fs::remove(P(err));
        return run;
    }
};

const char kSdrDump[] =
    "00NMSDR33 V04-04.02     01-Jan-02 00:00 211121\r\n"
    "08TP             N5229654.576       30806.140       178.436         T               \r\n"
    "09F1  1  2 90.0000  0.0000\r\n"
    "08TP              P2-12.0005        2.0005          0               \r\n";

TEST_F(CliFiles, CoordWritesOneLinePerPointOfTheChosenInstrument) {
    Put("dump.txt", kSdrDump);
    CliRun run = Cli("coord --instrument sokkia dump.txt out.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("out.txt"),
              "N52,29654.576,30806.140,178.436,T,\r\n"
              "P2,-12.001,2.001,0.000,,\r\n");

    // The same dump read as Pentax CSV holds no point: an empty file.
    run = Cli("coord --instrument 1 dump.txt out.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("out.txt"), "");
}

TEST_F(CliFiles, StandardInputAndOutputAndTheDecimalSeparator) {
    Put("list.txt", "P1;1,5;2;3;K\r\n");
    CliRun run = Cli("coord --instrument leica --decimal-separator , - -", P("list.txt"));
    EXPECT_EQ(run.status, 0) << run.err;
    // "," separates fields too, so "1,5" is two numbers.
    EXPECT_EQ(run.out, "P1,1,000,5,000,2,000,3 K,\r\n");
}

TEST_F(CliFiles, DxfAndRawAndAngle) {
    Put("dump.txt", kSdrDump);
    CliRun run = Cli("dxf dump.txt drawing.dxf");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string dxf = Get("drawing.dxf");
    EXPECT_EQ(dxf.substr(0, 25), "0\r\nSECTION\r\n2\r\nENTITIES\r\n");
    EXPECT_EQ(dxf.substr(dxf.size() - 19), "0\r\nENDSEC\r\n0\r\nEOF\r\n");

    Put("bytes.txt", std::string("a\r\n\x80\xff\x03 no break", 14));
    run = Cli("raw bytes.txt copy.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("copy.txt"), Get("bytes.txt"));

    Put("pentax.txt",
        "head\r\nhead\r\n0001AAA 123.4520,\r\n0001BBB  89.5930,\r\n0001PPD   1.5000,\r\n");
    run = Cli("angle --instrument pentax pentax.txt ang.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("ang.txt"), "123.4520   89.5930   1.5000   \r\n");
    run = Cli("angle --instrument sokkia pentax.txt ang.txt");
    EXPECT_EQ(Get("ang.txt"), "");
}

TEST_F(CliFiles, ConvertStopsAtABadLineAndKeepsTheRecordsBefore) {
    Put("list.txt",
        "N52 29654.576 30806.140 178.436 T\r\n\r\nP2 1 2 3\r\nP3 1 2OO 3\r\nP4 1 2 3\r\n");
    CliRun run = Cli("convert list.txt up.txt");
    EXPECT_EQ(run.status, 1);
    // The line named as the window names it.
    EXPECT_EQ(run.err, "'2OO' is not a valid floating point value\nLine 4 of list.txt.\n");
    EXPECT_EQ(
        Get("up.txt"),
        "08TP             N5229654.5760      30806.1400      178.4360        T               \r\n"
        "08TP              P21.0000          2.0000          3.0000                          \r\n");
}

TEST_F(CliFiles, ImportAppendsAsToTheReceivedLines) {
    Put("received.txt", "earlier line without break");
    Put("list.txt", "N52 29654.576 30806.14 178.436 T\nA1 -12.5 0 3\n");
    CliRun run = Cli("import list.txt received.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Get("received.txt"),
              "earlier line without break\r\n"
              "N52,+00029654.576,+00030806.140,+00000178.436,T,\r\n"
              "A1,-00000012.500,-00000000.000,+00000003.000,,\r\n");

    // A blank line stops it; the line before is still appended.
    Put("bad.txt", "C3 1 2 3 K\n\nC4 1 2 3\n");
    run = Cli("import bad.txt fresh.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "'' is not a valid floating point value\nLine 2 of bad.txt.\n");
    EXPECT_EQ(Get("fresh.txt"), "C3,+00000001.000,+00000002.000,+00000003.000,K,\r\n");
}

// The start of the system's reason for a missing file.
#ifdef _WIN32
#define NO_SUCH_FILE_REASON ""
#else
#define NO_SUCH_FILE_REASON "No such file"
#endif

TEST_F(CliFiles, FailuresAndUsage) {
    const struct {
        const char* args;
        int status;
        const char* errStart;
    } cases[] = {
        {"coord missing.txt out.txt", 1, "Cannot open file \"missing.txt\": " NO_SUCH_FILE_REASON},
        {"coord --instrument theodolite dump.txt out.txt", 2,
         "quorvane-cli coord: unknown instrument"},
        {"coord dump.txt", 2, "quorvane-cli coord: expects 2 file names"},
        {"coord --colour red dump.txt out.txt", 2, "quorvane-cli coord: unknown option --colour"},
        {"raw dump.txt no-such-folder/out.txt", 1, "Cannot create file \"no-such-folder/out.txt\""},
        {"frobnicate", 2, "quorvane-cli: unknown command 'frobnicate'"},
        {"", 2, "Usage: quorvane-cli"},
    };
    Put("dump.txt", kSdrDump);
    for (const auto& c : cases) {
        CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << c.args << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists(P("out.txt")));

    for (const char* help : {"--help", "coord --help", "import --help", "raw --help"}) {
        CliRun run = Cli(help);
        EXPECT_EQ(run.status, 0) << help;
        EXPECT_EQ(run.out.rfind("Usage: quorvane-cli", 0), 0u) << help;
    }
}

// Whole dumps of each instrument: the coordinate file of the right one with
// the status line's words where they tell more than the count, and under
// another the words that name the right one on standard error.
struct DumpCase {
    const char* fixture;
    const char* word;
    const char* caption;
    std::size_t points;
    const char* said;  // under the right instrument
};

const DumpCase kDumps[] = {
    {"files-leica-gsi8", "leica", "Leica", 31,
     "31 points, 1 from observations of a station without coordinates (0, 0, 0) (Leica: 30 "
     "coordinates, 1 from observations); 1 GSI line not read (line 36: dashes in word 81)\n"},
    {"files-leica-gsi16", "leica", "Leica", 20, ""},
    {"files-nikon-raw", "nikon", "Nikon RAW", 29,
     "29 points (Nikon RAW: 25 coordinates, 4 from observations)\n"},
};

TEST_F(CliFiles, DumpsOfEachInstrumentAndTheReadAsWords) {
    for (const DumpCase& c : kDumps) {
        SCOPED_TRACE(c.fixture);
        Put("dump.txt", Fixture(std::string(c.fixture) + ".txt"));
        CliRun run = Cli(std::string("coord --instrument ") + c.word + " dump.txt out.txt");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, c.said);
        EXPECT_EQ(Get("out.txt"), Fixture(std::string(c.fixture) + ".coord.txt"));

        const std::string words = std::string("0 points (Sokkia); read as ") + c.caption + ": " +
                                  std::to_string(c.points) + " points\n";
        for (const char* command : {"coord", "dxf", "plot"}) {
            SCOPED_TRACE(command);
            run = Cli(std::string(command) + " --instrument sokkia dump.txt out.txt");
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.err, words);
        }
        // From standard input too.
        run = Cli("coord --instrument sokkia - out.txt", P("dump.txt"));
        EXPECT_EQ(run.err, words);
    }
    // Lines that no instrument reads: the count alone.
    Put("dump.txt", "nothing to read here\r\n");
    CliRun run = Cli("coord --instrument zeiss dump.txt out.txt");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "0 points (Zeiss R4)\n");
    EXPECT_EQ(Get("out.txt"), "");
}

// Lines that gave no point and points from observations: coord, dxf and plot
// say on standard error what the window's status line says of them, the
// file and standard output as they were, the exit status 0.
TEST_F(CliFiles, SaysWhatTheLinesGaveAsTheStatusLine) {
    const struct {
        const char* name;
        std::string dump;
        const char* word;
        std::string said;
    } rows[] = {
        {"GsiLinesNotRead", Fixture("records-gsi-not-read.txt"), "leica",
         "5 points (Leica); 2 GSI lines not read (line 3: word 82 cut short)\n"},
        {"OnlyGsiLinesNotRead",
         "110001+00000001 81..00+00001000 82..00+00002000 83..00+0000300\r\n"
         "110002+00000002 81..00+00001000 82..00+00002000\r\n",
         "leica", "0 points (Leica); 2 GSI lines not read (line 1: word 83 cut short)\n"},
        // The shot before the header and any station stands at 0, 0, 0, in
        // decimal degrees assumed; the station is a point.
        {"SdrObservations", Fixture("cli-sdr-observations.txt"), "sokkia",
         "4 points, 1 from observations of a station without coordinates (0, 0, 0) (Sokkia: 2 "
         "coordinates, 2 from observations); 1 observation not computed (line 5: no zenith "
         "angle); angles taken as decimal degrees: the dump has no 00NM header\n"},
        {"BacksightCloses", Fixture("records-sdr-decimal-degrees.txt"), "sokkia",
         "4 points (Sokkia: 2 coordinates, 2 from observations); backsight S1 to B1: 0.004 m\n"},
        {"BacksightAxesSwapped", Fixture("records-backsight-axes-swapped.txt"), "nikon",
         "2 points (Nikon RAW); backsight S1 to B1: 452.124 m off: check the coordinate order "
         "and the angle unit\n"},
        {"BacksightWrongAngleUnit", Fixture("records-backsight-wrong-unit.txt"), "sokkia",
         "3 points (Sokkia: 2 coordinates, 1 from observations); backsight S1 to B1: 0.200 m "
         "off: check the coordinate order and the angle unit\n"},
        // The degree sign is the byte of the 8-bit code pages.
        {"BacksightByAngle", Fixture("records-backsight-angle-only.txt"), "sokkia",
         "2 points (Sokkia); backsight S1 to B1: 0\xB0"
         "00'12\"\n"},
        // Trimble M5: a station and two shots.
        {"TrimbleM5Shots",
         "For M5|Adr 00001|PI1           S             K14|Y        2150.000 m   "
         "|X        5080.000 m   |Z         101.000 m   | \r\n"
         "For M5|Adr 00002|PI1                         303|SD         20.000 m   "
         "|Hz        45.0000 DEG |V1        90.0000 DEG | \r\n"
         "For M5|Adr 00003|PI1                         306|HD         30.000 m   "
         "|Hz       100.0000 gon |h           2.500 m   | \r\n",
         "trimble-m5", "3 points (Trimble M5: 1 coordinate, 2 from observations)\n"},
        // Free-form lines, read or not, are no GSI lines.
        {"FreeLines", "P1 1 2 3 A\r\nP2 x 2 3\r\nP3 4 5 6\r\n", "leica", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Put("dump.txt", row.dump);
        CliRun run = Cli(std::string("coord --instrument ") + row.word + " dump.txt out.txt");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, row.said);
        const std::string file = Get("out.txt");
        for (const char* command : {"coord", "dxf", "plot"}) {
            SCOPED_TRACE(command);
            run = Cli(std::string(command) + " --instrument " + row.word + " dump.txt out.x");
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, row.said);
        }
        // Standard output keeps the file alone, standard error the words.
        run = Cli(std::string("coord --instrument ") + row.word + " - -", P("dump.txt"));
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, file);
        EXPECT_EQ(run.err, row.said);
    }
}

// A number text with a NUL byte: the message goes out whole.
TEST_F(CliFiles, FailureMessageWithANulByteIsPrintedWhole) {
    Put("list.txt", std::string("P1 1 2 3\r\nP2 1 2\0O 3\r\n", 22));
    CliRun run = Cli("convert list.txt up.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              std::string("'2\0O' is not a valid floating point value\nLine 2 of list.txt.\n", 62));
    run = Cli("convert - up.txt", P("list.txt"));
    EXPECT_EQ(run.err, std::string("'2\0O' is not a valid floating point value\nLine 2 of "
                                   "standard input.\n",
                                   68));
}

}  // namespace
