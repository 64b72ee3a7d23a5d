/*
 * Pins the wording of PointsStatusText, the counting and merging in LineTally, and the yes or no
 * of TallyHasNews. The tests set the point counts directly and go through CountFailed and
 * CountNotRead for the rest, since those two also keep the line and reason of the first case.
 * Tallies of several blocks are joined by Add or AddAfter before the text is made. The whole text
 * is compared, so the order of its parts matters: total, format with its split, observations not
 * computed, lines not read.
 */
#include <gtest/gtest.h>

#include <string>

#include "LineTally.h"

namespace {

// With no observed points the split by source is left out. The noun follows the count: 1 takes the
// singular, 0 the plural.
TEST(LineTallyTest, CoordinatesOnlyReadAsBefore) {
    LineTally tally;
    tally.Coordinates = 4;
    EXPECT_EQ(PointsStatusText(tally, "Sokkia"), "4 points (Sokkia)");
    tally.Coordinates = 1;
    EXPECT_EQ(PointsStatusText(tally, "Sokkia"), "1 point (Sokkia)");
    EXPECT_EQ(PointsStatusText(LineTally{}, "Zeiss R4"), "0 points (Zeiss R4)");
}

TEST(LineTallyTest, SaysWhatCameFromObservations) {
    LineTally tally;
    tally.Coordinates = 12;
    tally.Observed = 33;
    // The total is the sum of both sources, 12 + 33 = 45.
    EXPECT_EQ(PointsStatusText(tally, "Leica"),
              "45 points (Leica: 12 coordinates, 33 from observations)");
}

TEST(LineTallyTest, SaysWhichStoodWithoutCoordinates) {
    LineTally tally;
    tally.Coordinates = 4;
    tally.Observed = 8;
    // These 8 are part of Observed, not a third source: the total stays 4 + 8 = 12.
    tally.FromStationWithoutCoordinates = 8;
    EXPECT_EQ(PointsStatusText(tally, "Sokkia"),
              "12 points, 8 from observations of a station without coordinates (0, 0, 0) "
              "(Sokkia: 4 coordinates, 8 from observations)");
}

TEST(LineTallyTest, StrayObservationsBesideCoordinatesKeepTheWords) {
    LineTally tally;
    tally.Coordinates = 2;
    // A failure is left out of the text while there are coordinates and no observed point.
    tally.CountFailed(4, "no station");
    EXPECT_EQ(PointsStatusText(tally, "Sokkia"), "2 points (Sokkia)");
}

TEST(LineTallyTest, NamesTheFirstObservationNotComputed) {
    LineTally first;
    first.Coordinates = 1;
    LineTally second;
    second.Observed = 2;
    second.CountFailed(14, "no distance");
    second.CountFailed(15, "no zenith angle");
    LineTally third;
    third.CountFailed(30, "unit not understood");
    first.Add(second);
    first.Add(third);
    EXPECT_EQ(PointsStatusText(first, "Sokkia"),
              "3 points (Sokkia: 1 coordinate, 2 from observations); 3 observations not "
              "computed (line 14: no distance)");
    // Without coordinates a failure is told even when no point was computed, and the split appears
    // with both counts at 0.
    LineTally one;
    one.CountFailed(2, "no station");
    EXPECT_EQ(PointsStatusText(one, "Nikon RAW"),
              "0 points (Nikon RAW: 0 coordinates, 0 from observations); 1 observation not "
              "computed (line 2: no station)");
}

// GSI lines not read come last, after the words of the observations, on
// coordinates alone as much as on observations.
TEST(LineTallyTest, NamesTheFirstGsiLineNotRead) {
    LineTally tally;
    tally.Coordinates = 12;
    tally.CountNotRead(14, "word 81 cut short", "GSI line");
    EXPECT_EQ(PointsStatusText(tally, "Leica"),
              "12 points (Leica); 1 GSI line not read (line 14: word 81 cut short)");
    tally.CountNotRead(20, "dashes in word 83", "GSI line");
    tally.CountNotRead(31, "no blank after word 82", "GSI line");
    EXPECT_EQ(PointsStatusText(tally, "Leica"),
              "12 points (Leica); 3 GSI lines not read (line 14: word 81 cut short)");

    LineTally both;
    both.Observed = 2;
    both.CountFailed(3, "no distance");
    both.CountNotRead(5, "no word 83", "GSI line");
    EXPECT_EQ(PointsStatusText(both, "Leica"),
              "2 points (Leica: 0 coordinates, 2 from observations); 1 observation not "
              "computed (line 3: no distance); 1 GSI line not read (line 5: no word 83)");

    // A line not read does not bring in the split, unlike a failed observation in a tally without
    // points.
    LineTally none;
    none.CountNotRead(1, "word 83 cut short", "GSI line");
    EXPECT_EQ(PointsStatusText(none, "Leica"),
              "0 points (Leica); 1 GSI line not read (line 1: word 83 cut short)");
}

// The counts of blocks of lines, each numbered from its own first line, add
// up to the counts of the whole, the first of each kind named by its line in
// the whole.
TEST(LineTallyTest, BlocksAddUpWithTheirLinesMovedOn) {
    LineTally first;  // lines 1-10
    first.Coordinates = 3;
    LineTally second;  // lines 11-20
    second.Observed = 1;
    second.CountNotRead(4, "dashes in word 81", "GSI line");
    second.CountFailed(6, "no station");
    LineTally third;  // lines 21-
    third.CountNotRead(2, "word 82 cut short", "GSI line");
    third.CountFailed(1, "no distance");
    LineTally whole;
    whole.AddAfter(first, 0);
    whole.AddAfter(second, 10);
    whole.AddAfter(third, 20);
    EXPECT_EQ(whole.NotRead, 2u);
    EXPECT_EQ(whole.FirstNotReadLine, 14u);
    EXPECT_EQ(whole.FirstNotReadReason, "dashes in word 81");
    EXPECT_EQ(whole.NotComputed, 2u);
    EXPECT_EQ(whole.FirstFailedLine, 16u);
    EXPECT_EQ(whole.FirstReason, "no station");
    EXPECT_EQ(whole.Points(), 4u);
}

// What the CLI says beside a written file: only where the status line says
// more than the count.
TEST(LineTallyTest, HasNewsOnlyBeyondTheCountOfCoordinates) {
    LineTally tally;
    EXPECT_FALSE(TallyHasNews(tally));
    tally.Coordinates = 4;
    EXPECT_FALSE(TallyHasNews(tally));
    tally.CountFailed(2, "no station");  // a stray observation beside coordinates
    EXPECT_FALSE(TallyHasNews(tally));
    // A copy keeps the stray failure; one observed point beside it is enough to make news.
    LineTally observed = tally;
    observed.Observed = 1;
    EXPECT_TRUE(TallyHasNews(observed));
    LineTally notRead = tally;
    notRead.CountNotRead(3, "no word 83", "GSI line");
    EXPECT_TRUE(TallyHasNews(notRead));
    // The same kind of failure that was no news beside 4 coordinates is news without them.
    LineTally failedOnly;
    failedOnly.CountFailed(1, "no distance");
    EXPECT_TRUE(TallyHasNews(failedOnly));
}

}  // namespace
