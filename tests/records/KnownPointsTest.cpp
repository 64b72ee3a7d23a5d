// The known points a reader carries, copied at every block of a dump: each
// copy sees what was known when it was made and adds on its own, however
// many copies came before, and a name given again keeps its last place.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KnownPoints.h"

namespace {

double NorthingOf(const KnownPoints& known, const std::string& name) {
    const auto at = known.Find(name);
    return at ? at->Northing : -1;
}

TEST(KnownPoints, CopiesAlongADumpSeeWhatCameBeforeThemAndNothingAfter) {
    // A reader copied at each of 40 blocks, each block adding a point and
    // giving the first one again: far more copies than layers are kept.
    KnownPoints reader;
    std::vector<KnownPoints> copies;
    for (int block = 0; block < 40; ++block) {
        copies.push_back(reader);
        reader.Add("P" + std::to_string(block), Position{double(block), 0, 0});
        reader.Add("P0", Position{100.0 + block, 0, 0});
    }
    for (int block = 0; block < 40; ++block) {
        SCOPED_TRACE("copy " + std::to_string(block));
        const KnownPoints& copy = copies[block];
        EXPECT_EQ(NorthingOf(copy, "P0"), block == 0 ? -1 : 100.0 + block - 1);
        EXPECT_EQ(NorthingOf(copy, "P" + std::to_string(block - 1)),
                  block <= 1 ? (block == 1 ? 100.0 : -1) : block - 1);
        EXPECT_EQ(NorthingOf(copy, "P" + std::to_string(block)), -1);
        EXPECT_EQ(NorthingOf(reader, "P" + std::to_string(block)), block == 0 ? 139.0 : block);
    }
    // A copy adds on its own; the original does not see it.
    KnownPoints copy = copies[20];
    copy.Add("Q", Position{7, 0, 0});
    copy.Add("P5", Position{55, 0, 0});
    EXPECT_EQ(NorthingOf(copy, "Q"), 7);
    EXPECT_EQ(NorthingOf(copy, "P5"), 55);
    EXPECT_EQ(NorthingOf(reader, "Q"), -1);
    EXPECT_EQ(NorthingOf(reader, "P5"), 5);
    EXPECT_EQ(NorthingOf(copies[21], "P5"), 5);
}

}  // namespace
