#include <gtest/gtest.h>

#include <string>

#include "ObservationTally.h"

namespace {

TEST(ObservationTallyTest, CoordinatesOnlyReadAsBefore) {
    ObservationTally tally;
    tally.Coordinates = 4;
    EXPECT_EQ(PointsStatusText(tally, "Sokkia"), "4 points (Sokkia)");
    tally.Coordinates = 1;
    EXPECT_EQ(PointsStatusText(tally, "Sokkia"), "1 point (Sokkia)");
    EXPECT_EQ(PointsStatusText(ObservationTally{}, "Zeiss R4"), "0 points (Zeiss R4)");
}

TEST(ObservationTallyTest, SaysWhatCameFromObservations) {
    ObservationTally tally;
    tally.Coordinates = 12;
    tally.Observed = 33;
    EXPECT_EQ(PointsStatusText(tally, "Leica"),
              "45 points (Leica: 12 coordinates, 33 from observations)");
}

TEST(ObservationTallyTest, SaysWhichStoodWithoutCoordinates) {
    ObservationTally tally;
    tally.Coordinates = 4;
    tally.Observed = 8;
    tally.FromStationWithoutCoordinates = 8;
    EXPECT_EQ(PointsStatusText(tally, "Sokkia"),
              "12 points, 8 from observations of a station without coordinates (0, 0, 0) "
              "(Sokkia: 4 coordinates, 8 from observations)");
}

TEST(ObservationTallyTest, StrayObservationsBesideCoordinatesKeepTheWords) {
    ObservationTally tally;
    tally.Coordinates = 2;
    tally.CountFailed(4, "no station");
    EXPECT_EQ(PointsStatusText(tally, "Sokkia"), "2 points (Sokkia)");
}

TEST(ObservationTallyTest, NamesTheFirstObservationNotComputed) {
    ObservationTally first;
    first.Coordinates = 1;
    ObservationTally second;
    second.Observed = 2;
    second.CountFailed(14, "no distance");
    second.CountFailed(15, "no zenith angle");
    ObservationTally third;
    third.CountFailed(30, "unit not understood");
    first.Add(second);
    first.Add(third);
    EXPECT_EQ(PointsStatusText(first, "Sokkia"),
              "3 points (Sokkia: 1 coordinate, 2 from observations); 3 observations not "
              "computed (line 14: no distance)");
    ObservationTally one;
    one.CountFailed(2, "no station");
    EXPECT_EQ(PointsStatusText(one, "Nikon RAW"),
              "0 points (Nikon RAW: 0 coordinates, 0 from observations); 1 observation not "
              "computed (line 2: no station)");
}

}  // namespace
