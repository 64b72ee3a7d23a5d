// GSI lines under "Leica" that give no point for a word not well formed or
// a coordinate without a value: the reader says why, the tally counts them
// with the first one's line, and every other line (well formed, free-form,
// an observation not computed) is no such line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Instruments.h"
#include "LineReader.h"
#include "PointList.h"

namespace {

struct GsiLineCase {
    const char* name;
    std::string line;
    std::size_t points;   // of the line, stations left out
    const char* notRead;  // "" for a line not counted
};

void PrintTo(const GsiLineCase& c, std::ostream* os) { *os << c.name; }

const GsiLineCase kLines[] = {
    // Well formed: a point, or nothing to count.
    {"Gsi8Point", "110001+00001001 81..00+00012345 82..00+00067890 83..00+00000123 ", 1, ""},
    {"Gsi8PointLastBlankMissing", "110001+00001001 81..00+00012345 82..00+00067890 83..00+00000123",
     1, ""},
    {"Gsi16Point",
     "*110001+000000000PILLAR7 81..00+0000000000123456 82..00+0000000000654321 "
     "83..00-0000000000001000 ",
     1, ""},
    {"CodeBlock", "410002+0000ROAD 42....+00000001", 0, ""},
    {"NameAndCodeOnly", "110003+00000003 71....+0000TREE ", 0, ""},
    {"Observation", "110016+00000016 21.102+23456780 22.102+09912340 31..00+00012345 ", 1, ""},
    // A station with its coordinates is a point of the file.
    {"StationWords", "110001+00001000 84..10+02000000 85..10+01000000 86..10+00100000 ", 1, ""},
    // Observations that give no point are counted as observations, not here.
    {"ObservationWithoutDistance", "110099+00000099 21.102+10000000 22.102+10000000 ", 0, ""},
    {"ObservationDistanceDashes",
     "110017+00000017 21.102+10000000 22.102+10000000 31..00+-------- ", 0, ""},
    {"ObservationLetterInAngle", "110018+00000018 21.102+1000A000 22.102+10000000 31..00+00010000",
     0, ""},
    // Free-form lines keep what they give.
    {"FreeLine", "P1 100 200 300 CODE", 1, ""},
    {"FreeLineOfDigits", "41 1 2 3", 1, ""},
    {"FreeLineNotANumber", "P1 abc 200 300", 0, ""},
    {"FreeLineNamedLikeAWord", "110001 5 6 7", 1, ""},
    {"Text", "*** job 12 ***", 0, ""},
    {"Empty", "", 0, ""},
    // Words not well formed.
    {"CutShortAtTheEnd", "110011+00000011 81..00+00001000 82..00+00002000 83..00+0003", 0,
     "word 83 cut short"},
    {"CutShortBeforeABlank", "110011+00000011 81..00+0000100 82..00+00002000 83..00+00000300", 0,
     "word 81 cut short"},
    {"CutShortToOneCharacter", "110011+00000011 81..00+00001000 82..00+00002000 83..00+00000300 8",
     0, "word cut short"},
    {"Gsi16LineOfGsi8Words", "*110003+00000003 81..00+00001000 82..00+00002000 83..00+00000300 ", 0,
     "word 11 cut short"},
    {"CodeBlockCutShort", "410002+0000ROA", 0, "word 41 cut short"},
    {"MissingBlank", "110012+00000012 81..00+0000100082..00+00002000 83..00+00000300", 0,
     "no blank after word 81"},
    {"DataTooLong", "110012+00000012 81..00+000010000 82..00+00002000 83..00+00000300", 0,
     "no blank after word 81"},
    {"TwoBlanks", "110013+00000013  81..00+00001000 82..00+00002000 83..00+00000300", 0,
     "no word index after word 11"},
    {"LetterInIndex", "110013+00000013 8X..00+00001000 82..00+00002000 83..00+00000300", 0,
     "no word index after word 11"},
    {"BadInformation", "110014+00000014 81.x00+00001000 82..00+00002000 83..00+00000300", 0,
     "bad information in word 81"},
    {"BadSign", "110017+00000017 81..00*00001000 82..00+00002000 83..00+00000300", 0,
     "no sign in word 81"},
    // Coordinate words without a value.
    {"Dashes", "110013+00000013 81..00+00001000 82..00+00002000 83..00+0000---- ", 0,
     "dashes in word 83"},
    {"AllDashes", "110013+00000013 81..00+-------- 82..00+00002000 83..00+00000300 ", 0,
     "dashes in word 81"},
    {"Gsi16Dashes",
     "*110004+0000000000000004 81..00+0000000000001000 82..00+0000000000002000 "
     "83..00+00000000000-----",
     0, "dashes in word 83"},
    {"LetterInCoordinate", "110019+00000019 81..00+00001000 82..00+0000A000 83..00+00000300", 0,
     "word 82 not a number"},
    {"AngleUnitOnCoordinate", "110014+00000014 81..02+00001000 82..00+00002000 83..00+00000300 ", 0,
     "word 81 not in metres or feet"},
    {"CoordinateTwice",
     "110018+00000018 81..00+00001000 82..00+00002000 83..00+00000300 82..00+00002001", 0,
     "word 82 twice"},
    {"WithoutHeight", "110015+00000015 81..00+00001000 82..00+00002000 ", 0, "no word 83"},
    {"WithoutEasting", "110015+00000015 82..00+00002000 83..00+00000300", 0, "no word 81"},
    // The first fault along the line is named.
    {"DashesBeforeAWordCutShort", "110018+00000018 81..00+0000---- 82..00+0000200 83..00+00000300",
     0, "dashes in word 81"},
    {"CutShortBeforeDashes", "110018+00000018 81..00+0000100 82..00+0000---- 83..00+00000300", 0,
     "word 81 cut short"},
};

class GsiLines : public testing::TestWithParam<GsiLineCase> {};

TEST_P(GsiLines, SayWhyTheyGaveNoPoint) {
    const GsiLineCase& c = GetParam();
    const auto reader = MakeLineReader(InstrumentKind::Leica, '.');
    const LineResult result = reader->Read(c.line);
    std::size_t taken = 0;
    Real x, y, z;
    for (const LinePoint& point : result.Points) taken += PointValues(point, '.', x, y, z) ? 1 : 0;
    EXPECT_EQ(taken, c.points);
    // A line is an observation not computed or a line not read, never both.
    if (*c.notRead != '\0') {
        EXPECT_EQ(result.Outcome.kind, LineOutcome::Kind::NotRead);
        EXPECT_EQ(result.Outcome.Reason, c.notRead);
        EXPECT_STREQ(result.Outcome.Record, "GSI line");
    } else {
        EXPECT_NE(result.Outcome.kind, LineOutcome::Kind::NotRead);
    }

    // A good line after it says nothing.
    const LineResult good =
        reader->Read("110001+00001001 81..00+00012345 82..00+00067890 83..00+00000123");
    EXPECT_EQ(good.Outcome.kind, LineOutcome::Kind::Read);
}

INSTANTIATE_TEST_SUITE_P(Leica, GsiLines, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<GsiLineCase>& info) {
                             return std::string(info.param.name);
                         });

// Every case in one dump: the tally counts the lines not read and names the
// first by its line; the other instruments count none.
TEST(GsiLinesTally, CountsTheLinesNotReadAndNamesTheFirst) {
    std::string dump;
    std::size_t notRead = 0, points = 0, firstLine = 0, line = 0;
    const char* firstReason = "";
    for (const GsiLineCase& c : kLines) {
        dump += c.line + "\r\n";
        ++line;
        points += c.points;
        if (*c.notRead == '\0') continue;
        if (notRead++ == 0) {
            firstLine = line;
            firstReason = c.notRead;
        }
    }
    const LineTally tally = TallyPoints(dump, InstrumentKind::Leica, '.');
    EXPECT_EQ(tally.NotRead, notRead);
    EXPECT_EQ(tally.FirstNotReadLine, firstLine);
    EXPECT_EQ(tally.FirstNotReadReason, firstReason);
    EXPECT_EQ(tally.Points(), points);
    for (const InstrumentKind kind : {InstrumentKind::Sokkia, InstrumentKind::PentaxCsv,
                                      InstrumentKind::ZeissR4, InstrumentKind::NikonRaw}) {
        EXPECT_EQ(TallyPoints(dump, kind, '.').NotRead, 0u) << InstrumentCaption(kind);
    }
}

}  // namespace
