// The drawing read back by an independent DXF reader (ezdxf, in Python).

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "FileCommands.h"
#include "TestFiles.h"

namespace {

constexpr const char* kPython = "/usr/bin/python3";

// Prints one line per entity in drawing order. %r writes a number so that it reads back as the
// same double, which is why 1e3 comes out as 1000.0. An entity of another type prints OTHER and so
// breaks the comparison instead of passing unseen.
const char* const kReader = R"(import sys
import ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    d = e.dxf
    if e.dxftype() == "POINT":
        p = d.location
        print("POINT|%s|%d|%r,%r,%r" % (d.layer, d.color, p.x, p.y, p.z))
    elif e.dxftype() == "TEXT":
        p = d.insert
        print("TEXT|%s|%d|%r,%r,%r|%s|%r|%r|%s" % (d.layer, d.color, p.x, p.y, p.z, d.text,
              d.height, d.rotation, d.style))
    else:
        print("OTHER|" + e.dxftype())
)";

// Runs `command`, returning its standard output and exit status.
std::pair<std::string, int> RunCommand(const std::string& command) {
    // popen hands the command to a shell, so quotes and redirections in it work. The status is -1
    // both when the pipe can't be opened and when the command didn't exit normally, so a caller
    // that tests for 0 catches either.
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {"", -1};
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // The output is read to its end first: a command blocked on a full pipe would never exit, and
    // pclose waits for it.
    const int status = ::pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

class DxfReaderTest : public TempFolderTest {};

TEST_F(DxfReaderTest, EzdxfReadsPointsAndLabels) {
    // A missing interpreter also ends up here, since the shell then returns a nonzero status.
    if (RunCommand(std::string(kPython) + " -c 'import ezdxf' 2>/dev/null").second != 0)
        GTEST_SKIP() << "ezdxf for " << kPython << " is missing (Debian package python3-ezdxf)";

    const std::string dxf = Path("points.dxf");
    // The points cover a negative coordinate, an exponent, an empty code, a zero height and a code
    // with a space in it.
    SaveDxfFile(dxf,
                "header line\r\n"
                "N52,29654.576,30806.14,178.436,T,\r\n"
                "P2,-0.5,1e3,-2.25,,\r\n"
                "P3,0.001,1234567.891,0,fence post,\r\n",
                InstrumentKind::PentaxCsv, '.');
    WriteBytes(m_folder / "reader.py", kReader);
    // Error output joins standard output, so a Python traceback appears in the failure message
    // below.
    const auto [out, status] =
        RunCommand(std::string(kPython) + " " + Path("reader.py") + " " + dxf + " 2>&1");
    ASSERT_EQ(status, 0) << out;

    // Each point gives four entities. Only the POINT carries the height as z; its labels lie at z
    // 0. The Height label has three decimals, so -2.25 reads "-2.250" and 0 reads "0.000". An
    // empty code still gets its TEXT, seen as "||" for P2.
    EXPECT_EQ(out,
              "POINT|Point|7|29654.576,30806.14,178.436\n"
              "TEXT|Name|3|29654.576,30806.14,0.0|N52|2.0|0.0|FARSI\n"
              "TEXT|Height|5|29654.576,30806.14,0.0|178.436|2.0|0.0|FARSI\n"
              "TEXT|Code|2|29654.576,30806.14,0.0|T|2.0|0.0|FARSI\n"
              "POINT|Point|7|-0.5,1000.0,-2.25\n"
              "TEXT|Name|3|-0.5,1000.0,0.0|P2|2.0|0.0|FARSI\n"
              "TEXT|Height|5|-0.5,1000.0,0.0|-2.250|2.0|0.0|FARSI\n"
              "TEXT|Code|2|-0.5,1000.0,0.0||2.0|0.0|FARSI\n"
              "POINT|Point|7|0.001,1234567.891,0.0\n"
              "TEXT|Name|3|0.001,1234567.891,0.0|P3|2.0|0.0|FARSI\n"
              "TEXT|Height|5|0.001,1234567.891,0.0|0.000|2.0|0.0|FARSI\n"
              "TEXT|Code|2|0.001,1234567.891,0.0|fence post|2.0|0.0|FARSI\n");
}

// The points computed from each format's observations, as ezdxf reads the
// drawing: every POINT within 0.5 mm of the hand-worked coordinate file,
// its Name and Height labels beside it.
TEST_F(DxfReaderTest, EzdxfReadsThePointsOfObservations) {
    if (RunCommand(std::string(kPython) + " -c 'import ezdxf' 2>/dev/null").second != 0)
        GTEST_SKIP() << "ezdxf for " << kPython << " is missing (Debian package python3-ezdxf)";
    WriteBytes(m_folder / "reader.py", kReader);
    const struct {
        InstrumentKind kind;
        const char* dump;
        const char* coordinates;
    } dumps[] = {
        {InstrumentKind::Sokkia, "records-sdr-observations.txt",
         "files-sdr-observations.coord.txt"},
        {InstrumentKind::NikonRaw, "records-nikon-observations.txt",
         "files-nikon-observations.coord.txt"},
        {InstrumentKind::Leica, "records-gsi-observations.txt", "files-gsi-observations.coord.txt"},
    };
    for (const auto& d : dumps) {
        const std::string dxf = Path("points.dxf");
        SaveDxfFile(dxf, Fixture(d.dump), d.kind, '.');
        const auto [out, status] =
            RunCommand(std::string(kPython) + " " + Path("reader.py") + " " + dxf + " 2>&1");
        ASSERT_EQ(status, 0) << out;
        // "name,X,Y,Z,code," per point, in order.
        std::istringstream expected(Fixture(d.coordinates));
        // The two streams advance together: one coordinate line for every four lines from the
        // reader.
        std::istringstream got(out);
        std::string line, entity;
        std::size_t points = 0;
        while (std::getline(expected, line)) {
            std::istringstream fields(line);
            std::string name, x, y, z;
            std::getline(fields, name, ',');
            std::getline(fields, x, ',');
            std::getline(fields, y, ',');
            std::getline(fields, z, ',');
            ASSERT_TRUE(std::getline(got, entity)) << d.dump;
            double px = 0, py = 0, pz = 0;
            // sscanf returns 3 only if the layer and colour before the numbers match too, so an
            // entity out of turn stops the test here.
            ASSERT_EQ(std::sscanf(entity.c_str(), "POINT|Point|7|%lf,%lf,%lf", &px, &py, &pz), 3)
                << entity;
            EXPECT_NEAR(px, std::stod(x), 5e-4) << d.dump << " " << name;
            EXPECT_NEAR(py, std::stod(y), 5e-4) << d.dump << " " << name;
            EXPECT_NEAR(pz, std::stod(z), 5e-4) << d.dump << " " << name;
            ASSERT_TRUE(std::getline(got, entity));
            // The bars on both sides make the match a whole field: "|P1|" isn't found in a label
            // "P10".
            EXPECT_NE(entity.find("|" + name + "|"), std::string::npos) << entity;
            ASSERT_TRUE(std::getline(got, entity));
            // Height is compared as text, so the label must show the very digits of the coordinate
            // file, with no tolerance.
            EXPECT_NE(entity.find("|" + z + "|"), std::string::npos) << entity;
            // Read only to keep in step with the next point; its text isn't compared.
            ASSERT_TRUE(std::getline(got, entity));  // the code
            ++points;
        }
        // Leftover output means entities beyond the expected points, which the loop above would
        // not notice.
        EXPECT_FALSE(std::getline(got, entity)) << d.dump << ": more than " << points << " points";
    }
}

}  // namespace
