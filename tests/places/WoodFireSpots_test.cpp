// Where the hearth's music lands: the spots on the logs against their known places, the chestnut pan's rings, and
// the spot picker that must never give a pop or breath the spot just used.
#include <gtest/gtest.h>

#include <cmath>

#include "places/vol8/WoodFireSpots.h"

namespace lum {
namespace {

TEST(WoodFireSpots, TheLogsEndsGiveTheKnownSpotsFacingOutwardAndUp) {
  // Six of the ten spots are checked against known points and directions to 6e-5. The directions'
  // x near ±0.92 and y near 0.37 face outward along x and upward.
  const std::array<WoodFireSpot, 6> known{{{{-0.2190f, 0.1452f, -0.1214f}, {-0.9276f, 0.3643f, 0.0825f}},
                                           {{0.2310f, 0.1492f, -0.1614f}, {0.9220f, 0.3785f, -0.0820f}},
                                           {{-0.2167f, 0.1082f, 0.0277f}, {-0.9225f, 0.3768f, 0.0839f}},
                                           {{0.2233f, 0.1052f, -0.0123f}, {0.9268f, 0.3659f, -0.0843f}},
                                           {{0.1888f, 0.2331f, -0.1275f}, {0.9102f, 0.3820f, -0.1599f}},
                                           {{-0.1812f, 0.2281f, -0.0625f}, {-0.9186f, 0.3607f, 0.1614f}}}};
  const std::array<WoodFireSpot, 10> spots = woodFireSpots();
  for (std::size_t i = 0; i < known.size(); ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(spots[i].point[axis], known[i].point[axis], 6e-5) << "spot " << i << " axis " << axis;
      EXPECT_NEAR(spots[i].direction[axis], known[i].direction[axis], 6e-5) << "spot " << i << " axis " << axis;
    }
  }
  // All ten directions, the four unlisted ones included, must be unit length within 2e-4.
  for (const WoodFireSpot& spot : spots) {
    const auto& d = spot.direction;
    EXPECT_NEAR(std::hypot(d[0], d[1], d[2]), 1.0, 2e-4);
  }
}

TEST(WoodFireSpots, ThePanHoldsItsCentreAndRingsOutToElevenOfTheTwelveAtRootSeven) {
  const auto places = hexPanPlaces();
  struct Ring {
    std::size_t first, last;
    double pitches;
  };
  // Distances are in pitches of 0.0265: the centre, then six at 1, six at √3, six at 2 and eleven
  // at √7, thirty places in all.
  for (const Ring ring : {Ring{0, 0, 0.0}, Ring{1, 6, 1.0}, Ring{7, 12, std::sqrt(3.0)}, Ring{13, 18, 2.0},
                          Ring{19, 29, std::sqrt(7.0)}}) {
    for (std::size_t i = ring.first; i <= ring.last; ++i) {
      EXPECT_NEAR(std::hypot(places[i][0], places[i][1]), ring.pitches * 0.0265, 1e-6) << i;
    }
  }
  for (const auto& place : places) {
    // The left-out point (2.5, √3/2) pitches lies at √(6.25 + 0.75) = √7, so it would be the
    // twelfth on the outer ring.
    EXPECT_FALSE(std::abs(place[0] - 2.5 * 0.0265) < 1e-6 && std::abs(place[1] - 0.8660254 * 0.0265) < 1e-6)
        << "the twelfth point at root seven is left out";
  }
}

TEST(WoodFireSpots, APickNeverTakesEitherSpotToAvoid) {
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    const int free = pickWoodFireSpot(-1, -1, seed);
    ASSERT_GE(free, 0);
    ASSERT_LT(free, 10);
    // Avoiding the free spot and the one after it must give the spot after those, wrapping at 10:
    // with spots 9 and 0 avoided, the pick is 1.
    const int other = pickWoodFireSpot(free, (free + 1) % 10, seed);
    EXPECT_NE(other, free);
    EXPECT_EQ(other, (free + 2) % 10) << "the next spot along after the two avoided";
  }
}

TEST(WoodFireSpots, DrawsLieInTheUnitRangeAndFollowTheirCounter) {
  // Different counters under one seed give different draws, and draws for 100 counters all fall in
  // [0, 1).
  EXPECT_NE(woodFireDraw(0, 99398384), woodFireDraw(1, 99398384));
  for (std::uint32_t counter = 0; counter < 100; ++counter) {
    const double u = woodFireDraw(counter, 679045255);
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
  }
}

}  // namespace
}  // namespace lum
