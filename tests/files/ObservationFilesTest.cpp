// Dumps of observations through the save commands: the coordinate file of
// each format's hand-worked dump, whole and in blocks of every size on
// several threads, and the bad cases beside good points.

#include <gtest/gtest.h>

#include <string>

#include "FileCommands.h"
#include "LineBlocks.h"
#include "PointList.h"
#include "TestFiles.h"

namespace {

struct DumpCase {
    const char* label;
    InstrumentKind kind;
    const char* dump;      // tests/data, worked by hand in ObservationReaderTest
    const char* expected;  // the coordinate file, three decimals
};

void PrintTo(const DumpCase& c, std::ostream* os) { *os << c.label; }

const DumpCase kDumps[] = {
    {"Sokkia", InstrumentKind::Sokkia, "records-sdr-observations.txt",
     "files-sdr-observations.coord.txt"},
    {"Nikon", InstrumentKind::NikonRaw, "records-nikon-observations.txt",
     "files-nikon-observations.coord.txt"},
    {"Leica", InstrumentKind::Leica, "records-gsi-observations.txt",
     "files-gsi-observations.coord.txt"},
    {"Topcon", InstrumentKind::TopconText, "records-topcon-observations.txt",
     "files-topcon-observations.coord.txt"},
};

class ObservationDumps : public TempFolderTest, public testing::WithParamInterface<DumpCase> {};

TEST_P(ObservationDumps, GiveTheirPointsInTheCoordinateFile) {
    const DumpCase& c = GetParam();
    const std::string path = Path("points.txt");
    SaveCoordFile(path, Fixture(c.dump), c.kind, '.');
    EXPECT_EQ(ReadBytes(path), Fixture(c.expected));
}

// Blocks as small as a line, read on several threads each from the state in
// force at its start: the same file.
TEST_P(ObservationDumps, GiveTheSameFileInBlocksOfAnySize) {
    const DumpCase& c = GetParam();
    const std::string dump = Fixture(c.dump);
    const std::string path = Path("points.txt");
    for (std::size_t size : {1, 7, 64, 130, 500}) {
        LineBlocks blocks = LineBlocks::OfText(dump, size);
        SaveCoordFile(path, blocks, c.kind, '.');
        EXPECT_EQ(ReadBytes(path), Fixture(c.expected)) << "blocks of " << size;
    }
}

TEST_P(ObservationDumps, CountTheirObservations) {
    const DumpCase& c = GetParam();
    const LineTally tally = TallyPoints(Fixture(c.dump), c.kind, '.');
    const std::size_t lines = [&] {
        std::size_t n = 0;
        for (const char ch : Fixture(c.expected)) n += ch == '\n' ? 1 : 0;
        return n;
    }();
    EXPECT_EQ(tally.Points(), lines);
    EXPECT_EQ(tally.NotComputed, 0u);
    EXPECT_EQ(tally.FromStationWithoutCoordinates, 0u);
}

INSTANTIATE_TEST_SUITE_P(Observation, ObservationDumps, testing::ValuesIn(kDumps),
                         [](const testing::TestParamInfo<DumpCase>& info) {
                             return std::string(info.param.label);
                         });

std::string Sdr(const std::string& type, std::initializer_list<std::string> fields) {
    std::string line = type;
    for (const std::string& f : fields) line += f + std::string(16 - f.size(), ' ');
    return line;
}

// An observation before any station (and before the header) is computed
// from 0, 0, 0 with the unit assumed; a zero distance and a missing angle give
// no point; the station with its coordinates is a point. The status names the
// first failure by its line and what was assumed.
TEST(ObservationStatusTest, CountsWhatWasNotComputed) {
    const std::string dump =
        Sdr("09F1", {"S1", "P0", "10", "100", "0"}) + "\r\n" +  // line 1: before any station
        "00NMSDR33 V04-01.00 000015-Dec-26 09:15 221111\r\n" +
        Sdr("02TP", {"S1", "1000", "2000", "100", "1.5"}) + "\r\n" +
        Sdr("09F1", {"S1", "P1", "10", "100", "0"}) + "\r\n" +
        Sdr("09F1", {"S1", "P2", "0.000", "100", "0"}) + "\r\n" +  // zero distance
        Sdr("09F1", {"S1", "P3", "10", "", "0"}) + "\r\n" +        // no zenith angle
        Sdr("08TP", {"C1", "1", "2", "3"}) + "\r\n";
    const LineTally tally = TallyPoints(dump, InstrumentKind::Sokkia, '.');
    EXPECT_EQ(PointsStatusText(tally, "Sokkia"),
              "4 points, 1 from observations of a station without coordinates (0, 0, 0) "
              "(Sokkia: 2 coordinates, 2 from observations); 2 observations not computed "
              "(line 5: no distance); angles taken as decimal degrees: the dump has no 00NM "
              "header");
}

TEST(ObservationStatusTest, UnknownUnitAndStationWithoutCoordinates) {
    const std::string unknown = "00NMSDR33 V04-01.00 000015-Dec-26 09:15 311111\n" +
                                Sdr("02TP", {"S1", "1000", "2000", "100", "1.5"}) + "\n" +
                                Sdr("09F1", {"S1", "P1", "10", "100", "0"}) + "\n";
    EXPECT_EQ(PointsStatusText(TallyPoints(unknown, InstrumentKind::Sokkia, '.'), "Sokkia"),
              "1 point (Sokkia: 1 coordinate, 0 from observations); 1 observation not "
              "computed (line 3: unit not understood)");
    const std::string gsi =
        "110001+00000001 21.102+10000000 22.102+10000000 31..00+00010000 \r\n"
        "110002+00000002 81..10+00001000 82..10+00002000 83..10+00000100 \r\n"
        "110003+00000003 21.102+20000000 22.102+10000000 31..00+00010000 \r\n";
    EXPECT_EQ(PointsStatusText(TallyPoints(gsi, InstrumentKind::Leica, '.'), "Leica"),
              "3 points, 2 from observations of a station without coordinates (0, 0, 0) "
              "(Leica: 1 coordinate, 2 from observations)");
}

// The lines of coordinate records give exactly the file they gave before,
// with the station's point first; the mixed dump's two observations have
// fields out of their columns, and with a station set up they are named.
TEST(ObservationStatusTest, CoordinateDumpsKeepTheirFile) {
    TempFolder folder;
    const std::string path = folder / "points.txt";
    SaveCoordFile(path, Fixture("files-sdr-dump.txt"), InstrumentKind::Sokkia, '.');
    EXPECT_EQ(ReadBytes(path), Fixture("files-sdr-dump.coord.txt"));
    EXPECT_EQ(
        PointsStatusText(TallyPoints(Fixture("files-sdr-dump.txt"), InstrumentKind::Sokkia, '.'),
                         "Sokkia"),
        "5 points (Sokkia: 5 coordinates, 0 from observations); 2 observations not computed "
        "(line 4: a field is not a number)");
}

}  // namespace
