// The valley's flock: the clearance a member keeps above the valley, how a height is searched beside the
// members already placed, and a whole flock made from a seed: the same every time, different for another seed,
// every placed member clear of the ground and of its neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "places/vol4/ValleyFlock.h"

namespace lum {
namespace {

const ValleyShape kShape{};

TEST(ValleyFlock, ClearanceCutsItsStretchIntoSegmentsOfFiftyAtMost) {
  struct Case {
    float halfWidth, from, to;
    int segments;
  };
  // The stretch is the track from `from` to `to` and the half-width and one more at each end.
  const Case cases[] = {{9.1f, 0, 29.7f, 1}, {9.1f, 29.7f, 0, 1}, {9.1f, 0, 30.1f, 2}, {9.1f, -49.9f, 49.9f, 3},
                        {15.2f, 0, 0, 1}, {9.1f, -1000, 1000, 41}};
  for (const Case& c : cases) {
    EXPECT_EQ(ValleyFlock::clearanceSegments(c.halfWidth, c.from, c.to), c.segments) << c.from << " " << c.to;
  }
}

TEST(ValleyFlock, ClearanceRisesWithTheValleysSidesAndFarEnd) {
  // Near the track and close by, the ground is flat: half the cover, a half, and the 6 kept above all.
  EXPECT_FLOAT_EQ(ValleyFlock::clearanceAlong(120, 9.1f, -10, 10, kShape), 12.5f);
  float previous = 0;
  for (const float depth : {120.0f, 600.0f, 1200.0f, 1800.0f, 3000.0f}) {
    const float clearance = ValleyFlock::clearanceAlong(depth, 9.1f, -0.95f * depth - 40, 0.95f * depth + 40, kShape);
    EXPECT_GE(clearance, previous) << depth;
    previous = clearance;
  }
  EXPECT_GT(previous, 12.5f + 65) << "the far end and the sides have risen";
  // A wider member sees more of the slopes.
  EXPECT_GT(ValleyFlock::clearanceAlong(900, 15.2f, -900, 900, kShape),
            ValleyFlock::clearanceAlong(900, 9.1f, -900, 900, kShape));
}

TEST(ValleyFlock, SearchPathKeepsClearOfPlacedMembers) {
  ValleyFlock flock;
  flock.sign = -1;
  ValleyMember& placed = flock.members[3];
  placed.placed = true;
  placed.x = 0;
  placed.depth = 500;
  placed.height = 100;
  struct Case {
    double x;
    float preferred, low, high, height;
  };
  // Ten units along the track two small members overlap (they need 24.7): the nearest free height is a
  // member's height above it. Thirty units away a member ahead (the flock moves towards -x) must not be lower
  // and one behind not higher, so the search settles level with it.
  const Case cases[] = {{10, 100, 50, 200, 133.31f}, {-10, 100, 50, 200, 133.31f}, {30, 100, 50, 200, 100},
                        {30, 110, 50, 200, 100}, {-30, 90, 50, 200, 100}, {-30, 120, 50, 200, 120}, {10, 100, 90, 120, -1},
                        {10, 100, 200, 150, -1}};
  for (const Case& c : cases) {
    EXPECT_NEAR(ValleyFlock::searchPath(flock, 7, c.x, 500, 0, c.preferred, c.low, c.high), c.height, 1e-4)
        << c.x << " " << c.preferred;
  }
  // A member far enough across the valley does not stand in the way, nor does the member itself.
  EXPECT_EQ(ValleyFlock::searchPath(flock, 7, 10, 530, 0, 100, 50, 200), 100.0f);
  EXPECT_EQ(ValleyFlock::searchPath(flock, 3, 10, 500, 0, 100, 50, 200), 100.0f);
}

bool sameMember(const ValleyMember& a, const ValleyMember& b) {
  return a.x == b.x && a.height == b.height && a.depth == b.depth && a.placed == b.placed && a.colour == b.colour &&
         a.large == b.large && a.attempt == b.attempt && a.phase == b.phase && a.rate == b.rate &&
         a.delay == b.delay && a.secondHeight == b.secondHeight;
}

TEST(ValleyFlock, AFlockIsAPureFunctionOfItsSeed) {
  ValleyFlock first, again, other;
  ValleyFlock::resetFlock(first, 0.95f, 0, -1, kShape);
  ValleyFlock::resetFlock(again, 0.95f, 0, -1, kShape);
  ValleyFlock::resetFlock(other, 0.95f, 12345, -1, kShape);
  int differ = 0;
  for (std::size_t i = 0; i < ValleyFlock::kMembers; ++i) {
    EXPECT_TRUE(sameMember(first.members[i], again.members[i])) << i;
    differ += sameMember(first.members[i], other.members[i]) ? 0 : 1;
  }
  EXPECT_GT(differ, 100);
  EXPECT_EQ(first.specialCountdown, again.specialCountdown);
  EXPECT_EQ(first.seed, 0u);
  EXPECT_EQ(first.sign, -1.0f);
  EXPECT_TRUE(first.special.placed);
  EXPECT_GE(first.specialCountdown, 10);
  EXPECT_LT(first.specialCountdown, 30);
  EXPECT_GE(first.secondCountdown, 7.5);
  EXPECT_LT(first.secondCountdown, 22.5);
  const float directions[] = {1, 1, -1, 1, 1, -1};
  for (std::size_t v = 0; v < 6; ++v) {
    EXPECT_EQ(first.visitors[v].direction, directions[v]);
    EXPECT_GE(first.visitors[v].timer, 20);
    EXPECT_LT(first.visitors[v].timer, 1800);
    EXPECT_GE(first.visitors[v].scale, 0.7f);
  }
}

TEST(ValleyFlock, PlacedMembersStandClearOfTheGroundAndOfEachOther) {
  for (const std::uint64_t seed : {0ull, 7ull, 0xFEEDFACEull}) {
    SCOPED_TRACE(seed);
    ValleyFlock flock;
    ValleyFlock::resetFlock(flock, 1.2f, seed, 1, kShape);
    EXPECT_EQ(flock.sign, 1.0f);
    int placed = 0, large = 0;
    for (const ValleyMember& m : flock.members) {
      EXPECT_GE(m.depth, 120);
      EXPECT_LE(m.depth, 1500);
      EXPECT_GE(m.colour, 0);
      EXPECT_LT(m.colour, 8);
      EXPECT_GE(m.rate, 2 * 3.14159 / 50);
      if (!m.placed) continue;
      ++placed;
      large += m.large;
      const double reach = 1.2 * m.depth + 40;
      EXPECT_LE(std::abs(m.x), reach + 1e-3);
      EXPECT_GE(m.height, ValleyFlock::clearanceAlong(m.depth, ValleyFlock::halfWidth(m.large), float(-reach),
                                                      float(reach), kShape) - 1e-3f);
    }
    EXPECT_GT(placed, 90);
    EXPECT_LT(large, 30);
    for (std::size_t i = 0; i < ValleyFlock::kMembers; ++i) {
      for (std::size_t k = i + 1; k < ValleyFlock::kMembers; ++k) {
        const ValleyMember &a = flock.members[i], &b = flock.members[k];
        if (!a.placed || !b.placed) continue;
        const double room = ValleyFlock::halfWidth(a.large) + ValleyFlock::halfWidth(b.large) + 6;
        if (std::abs(a.depth - b.depth) < room && std::abs(a.x - b.x) < room + 0.5) {
          EXPECT_GE(std::abs(a.height - b.height), 33.3f) << i << " and " << k << " overlap";
        }
      }
    }
  }
}

}  // namespace
}  // namespace lum
