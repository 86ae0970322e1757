// The balloons over the valley: the clearance a balloon keeps above the valley, how a height is searched beside
// the balloons already in the sky, and a whole sky made from a seed: the same every time, different for another
// seed, every balloon in the sky clear of the ground and of its neighbours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "places/vol4/ValleyBalloons.h"

namespace lum {
namespace {

const ValleyShape kShape{};

TEST(ValleyBalloons, ClearanceCutsItsStretchIntoSegmentsOfFiftyAtMost) {
  struct Case {
    float halfWidth, from, to;
    int segments;
  };
  // The stretch is the track from `from` to `to` and the half-width and one more at each end.
  const Case cases[] = {{9.1f, 0, 29.7f, 1}, {9.1f, 29.7f, 0, 1}, {9.1f, 0, 30.1f, 2}, {9.1f, -49.9f, 49.9f, 3},
                        {15.2f, 0, 0, 1}, {9.1f, -1000, 1000, 41}};
  for (const Case& c : cases) {
    EXPECT_EQ(valley::clearanceSegments(c.halfWidth, c.from, c.to), c.segments) << c.from << " " << c.to;
  }
}

TEST(ValleyBalloons, ClearanceRisesWithTheValleysSidesAndFarEnd) {
  // Near the track and close by, the ground is flat: half the cover, a half, and the 6 kept above all.
  EXPECT_FLOAT_EQ(valley::clearanceAlong(120, 9.1f, -10, 10, kShape), 12.5f);
  float previous = 0;
  for (const float depth : {120.0f, 600.0f, 1200.0f, 1800.0f, 3000.0f}) {
    const float clearance = valley::clearanceAlong(depth, 9.1f, -0.95f * depth - 40, 0.95f * depth + 40, kShape);
    EXPECT_GE(clearance, previous) << depth;
    previous = clearance;
  }
  EXPECT_GT(previous, 12.5f + 65) << "the far end and the sides have risen";
  // A wider balloon sees more of the slopes.
  EXPECT_GT(valley::clearanceAlong(900, 15.2f, -900, 900, kShape),
            valley::clearanceAlong(900, 9.1f, -900, 900, kShape));
}

TEST(ValleyBalloons, SearchPathKeepsClearOfTheBalloonsInTheSky) {
  ValleyBalloons flock;
  flock.windSign = -1;
  ValleyBalloon& placed = flock.balloons[3];
  placed.up = 1;
  placed.x = 0;
  placed.depth = 500;
  placed.height = 100;
  struct Case {
    double x;
    float preferred, low, high, height;
  };
  // Ten units along the track two small balloons overlap (they need 24.7): the nearest free height is a
  // balloon's height above it. Thirty units away a balloon ahead (the wind blows towards -x) must not be lower
  // and one behind not higher, so the search settles level with it.
  const Case cases[] = {{10, 100, 50, 200, 133.31f}, {-10, 100, 50, 200, 133.31f}, {30, 100, 50, 200, 100},
                        {30, 110, 50, 200, 100},     {-30, 90, 50, 200, 100},      {-30, 120, 50, 200, 120},
                        {10, 100, 90, 120, -1},
                        {10, 100, 200, 150, -1}};
  for (const Case& c : cases) {
    EXPECT_NEAR(valley::searchPath(flock, 7, c.x, 500, 0, c.preferred, c.low, c.high), c.height, 1e-4)
        << c.x << " " << c.preferred;
  }
  // A balloon in another lane far enough away does not stand in the way, nor does the balloon itself.
  EXPECT_EQ(valley::searchPath(flock, 7, 10, 530, 0, 100, 50, 200), 100.0f);
  EXPECT_EQ(valley::searchPath(flock, 3, 10, 500, 0, 100, 50, 200), 100.0f);
}

bool sameBalloon(const ValleyBalloon& a, const ValleyBalloon& b) {
  return a.x == b.x && a.height == b.height && a.depth == b.depth && a.up == b.up && a.pattern == b.pattern &&
         a.kind == b.kind && a.attempts == b.attempts && a.swayPhase == b.swayPhase && a.swayRate == b.swayRate &&
         a.askCountdown == b.askCountdown && a.preferredHeight == b.preferredHeight;
}

TEST(ValleyBalloons, ASkyIsAPureFunctionOfItsSeed) {
  ValleyBalloons first, again, other;
  valley::resetFlock(first, 0.95f, 0, -1, kShape);
  valley::resetFlock(again, 0.95f, 0, -1, kShape);
  valley::resetFlock(other, 0.95f, 12345, -1, kShape);
  int differ = 0;
  for (std::size_t i = 0; i < ValleyBalloons::kBalloons; ++i) {
    EXPECT_TRUE(sameBalloon(first.balloons[i], again.balloons[i])) << i;
    differ += sameBalloon(first.balloons[i], other.balloons[i]) ? 0 : 1;
  }
  EXPECT_GT(differ, 100);
  EXPECT_EQ(first.closePassCountdown, again.closePassCountdown);
  EXPECT_EQ(first.seed, 0u);
  EXPECT_EQ(first.windSign, -1.0f);
  EXPECT_EQ(first.jumper, -1);
  EXPECT_EQ(first.closePass.up, 1);
  EXPECT_EQ(first.closePassUp, 0);
  EXPECT_GE(first.closePassCountdown, 10);
  EXPECT_LT(first.closePassCountdown, 30);
  EXPECT_GE(first.jumpCountdown, 7.5);
  EXPECT_LT(first.jumpCountdown, 22.5);
  const float directions[] = {1, 1, -1, 1, 1, -1};
  for (std::size_t t = 0; t < 6; ++t) {
    EXPECT_EQ(first.trucks[t].direction, directions[t]);
    EXPECT_GE(first.trucks[t].position, 20);
    EXPECT_LT(first.trucks[t].position, 1800);
    EXPECT_GE(first.trucks[t].speed, 0.7f);
  }
}

TEST(ValleyBalloons, BalloonsInTheSkyKeepClearOfTheGroundAndOfEachOther) {
  for (const std::uint64_t seed : {0ull, 7ull, 0xFEEDFACEull}) {
    SCOPED_TRACE(seed);
    ValleyBalloons flock;
    valley::resetFlock(flock, 1.2f, seed, 1, kShape);
    EXPECT_EQ(flock.windSign, 1.0f);
    int placed = 0, large = 0;
    for (const ValleyBalloon& m : flock.balloons) {
      EXPECT_GE(m.depth, 120);
      EXPECT_LE(m.depth, 1500);
      EXPECT_GE(m.pattern, 0);
      EXPECT_LT(m.pattern, 8);
      EXPECT_GE(m.swayRate, 2 * 3.14159 / 50);
      if (m.up == 0) continue;
      ++placed;
      large += m.kind;
      const double reach = 1.2 * m.depth + 40;
      EXPECT_LE(std::abs(m.x), reach + 1e-3);
      EXPECT_GE(m.height, valley::clearanceAlong(m.depth, valley::balloonRadius(m.kind), float(-reach),
                                                      float(reach), kShape) - 1e-3f);
    }
    EXPECT_GT(placed, 90);
    EXPECT_LT(large, 30);
    for (std::size_t i = 0; i < ValleyBalloons::kBalloons; ++i) {
      for (std::size_t k = i + 1; k < ValleyBalloons::kBalloons; ++k) {
        const ValleyBalloon &a = flock.balloons[i], &b = flock.balloons[k];
        if (a.up == 0 || b.up == 0) continue;
        const double room = valley::balloonRadius(a.kind) + valley::balloonRadius(b.kind) + 6;
        if (std::abs(a.depth - b.depth) < room && std::abs(a.x - b.x) < room + 0.5) {
          EXPECT_GE(std::abs(a.height - b.height), 33.3f) << i << " and " << k << " overlap";
        }
      }
    }
  }
}

}  // namespace
}  // namespace lum
