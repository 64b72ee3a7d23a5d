// The points of a whole text: the lines split as the exports split them, the
// points in order, one per line that holds one under the chosen instrument.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PointList.h"

namespace {

const std::string kSdrPoint =
    "08TP             N5229654.576       30806.140       178.436         T               ";

struct TextCase {
    const char* name;
    std::string text;
    InstrumentKind kind;
    std::vector<std::string> names;
};

class ReadsPoints : public ::testing::TestWithParam<TextCase> {};

TEST_P(ReadsPoints, InOrderSkippingOtherLines) {
    const TextCase& c = GetParam();
    const std::vector<PointRecord> points = ReadPoints(c.text, c.kind, '.');
    std::vector<std::string> names;
    for (const PointRecord& point : points) names.push_back(point.Name);
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(CountPoints(c.text, c.kind, '.'), c.names.size());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadsPoints,
    ::testing::Values(TextCase{"empty", "", InstrumentKind::Sokkia, {}},
                      TextCase{"sdr_dump_with_header",
                               "00NMSDR33\r\n" + kSdrPoint + "\r\n09F1 angle\r\n" + kSdrPoint,
                               InstrumentKind::Sokkia,
                               {"N52", "N52"}},
                      TextCase{
                          "sdr_read_as_pentax", kSdrPoint + "\r\n", InstrumentKind::PentaxCsv, {}},
                      TextCase{"mixed_breaks",
                               "A 1 2 3\rB 4 5 6\nC 7 8 9\n\rD 1 1 1\r\n",
                               InstrumentKind::Leica,
                               {"A", "B", "C", "D"}},
                      TextCase{"pentax_lines",
                               "P1,1,2,3,c,\nbad,x,2,3,\nP2,4,5,6,,",
                               InstrumentKind::PentaxCsv,
                               {"P1", "P2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointListTest, KeepsEveryFieldAsTheLineReaderGivesIt) {
    const std::vector<PointRecord> points =
        ReadPoints("A 1.5 -2 3e1 code\n", InstrumentKind::Leica, '.');
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].Name, "A");
    EXPECT_EQ(points[0].X, 1.5L);
    EXPECT_EQ(points[0].Y, -2.0L);
    EXPECT_EQ(points[0].Z, 30.0L);
    EXPECT_EQ(points[0].Code, "code");
}

}  // namespace
