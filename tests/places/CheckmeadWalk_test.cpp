// The meadow walk: silence slows and lifts it, time steps are clamped or refused, the block's view follows the
// walk, and the visible tiles are the right ones, nearest first.
#include "places/vol2/CheckmeadWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lum {
namespace {

constexpr float kAspect = 16.0f / 9.0f;

// Walks `seconds` in sixtieths with the given loudness; answers the last fill.
CheckmeadUniforms walkFor(CheckmeadWalk& walk, double seconds, float loudest) {
  CheckmeadUniforms block{};
  // The int conversion truncates, so any fraction of a sixtieth is dropped: 0.5 s gives 30 steps
  // and 3.5 s gives 210. A length under one sixtieth runs no step and answers the zeroed block.
  for (int n = 0; n < int(seconds * 60); ++n) {
    // Loudness is set again before every step, so each advance sees the same level for the whole
    // stretch.
    walk.setLoudest(loudest);
    walk.advance(1.0f / 60.0f);
    // The fill comes after each advance, so the block that is answered shows the pose after the
    // last step. Its size is 640×360 with no jitter.
    walk.fillUniforms(block, kAspect, 640, 360, 0, 0);
  }
  return block;
}

TEST(CheckmeadWalk, SilenceSlowsLiftsAndTiltsTheWalkAfterOneAndAHalfSeconds) {
  CheckmeadWalk walk(11);
  // This stretch is 1.45 s of near-silence, just short of the 1.5 s the quiet needs, so quietness
  // must still read exactly zero.
  walkFor(walk, 1.45, 0.0005f);
  EXPECT_EQ(walk.quietness(), 0.0f) << "not before 1.5 s of silence";
  // After 3.5 s more of true silence, the quietness should be partway up: above 0.2 and still
  // below 0.95.
  walkFor(walk, 3.5, 0.0f);
  const float rising = walk.quietness();
  EXPECT_GT(rising, 0.2f);
  EXPECT_LT(rising, 0.95f);
  // A further 60 s lets the quietness settle. The block then shows the quiet pose: an eye about
  // 0.95 high, a forward pitched down by 0.14 rad (the asin of its y), and a reach of 40.
  const CheckmeadUniforms block = walkFor(walk, 60, 0.0f);
  EXPECT_GT(walk.quietness(), 0.999f);
  EXPECT_NEAR(block.eye[1], 0.95f, 0.0201f);
  EXPECT_NEAR(std::asin(block.forward[1]), -0.14f, 1e-4f);
  EXPECT_FLOAT_EQ(block.reach, 40.0f);
  // The position is taken here so that one more second of quiet walking can be measured: about
  // 0.18 per second, against the 0.55 the clamp test shows with no loudness set.
  const double x = walk.positionX(), z = walk.positionZ();
  walkFor(walk, 1, 0.0f);
  EXPECT_NEAR(std::hypot(walk.positionX() - x, walk.positionZ() - z), 0.18, 0.002) << "the quiet pace";

  // A loud frame resets the quiet time and the spring turns back towards the walk.
  walkFor(walk, 6, 0.2f);
  // After 6 s of loudness the quietness has fallen below half. 30 s more takes it under 0.01, and
  // the reach comes back to about 20.
  EXPECT_LT(walk.quietness(), 0.5f);
  const CheckmeadUniforms loud = walkFor(walk, 30, 0.2f);
  EXPECT_LT(walk.quietness(), 0.01f);
  EXPECT_NEAR(loud.reach, 20.0f, 0.2f);
}

TEST(CheckmeadWalk, TimeStepsAreClampedAndWhatIsNoStepChangesNothing) {
  const struct {
    float dt;
    double advanced;
  } cases[] = {
      {1.0f, 0.25}, {0.1f, 0.1}, {0.0f, 0.0}, {-0.5f, 0.0}, {std::numeric_limits<float>::quiet_NaN(), 0.0},
      {std::numeric_limits<float>::infinity(), 0.0},
  };
  for (const auto& c : cases) {
    // A fresh walk for each case, so the total and the position both start from zero.
    CheckmeadWalk walk(3);
    walk.advance(c.dt);
    EXPECT_NEAR(walk.total(), c.advanced, 1e-6) << c.dt;
    // The distance from the origin is 0.55 per second advanced. For example, the 1 s case moves
    // 0.55 × 0.25 = 0.1375.
    EXPECT_NEAR(std::hypot(walk.positionX(), walk.positionZ()), 0.55 * c.advanced, 1e-4) << c.dt;
  }
}

TEST(CheckmeadWalk, TheFirstFillRepeatsItselfAsThePreviousFrameAndBadAspectsActAsOne) {
  for (const float aspect : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    CheckmeadWalk walk(5);
    walk.advance(0.5f);
    CheckmeadUniforms block{};
    // A 0×0 size and jitter of (0.25, −0.125). The expected spread is the same for every bad
    // aspect, and the test expects a traced width of 1 from a width of 0.
    walk.fillUniforms(block, aspect, 0, 0, 0.25f, -0.125f);
    EXPECT_FLOAT_EQ(block.spread, 0.45258316f) << aspect;
    EXPECT_FLOAT_EQ(block.tracedSize[0], 1.0f);
    // The first fill has no earlier frame, so every previous-frame field must equal its current
    // one.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block.previousViewProjection[i], block.viewProjection[i]) << i;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(block.previousEye[i], block.eye[i]);
    EXPECT_EQ(block.previousTime, block.time);
    EXPECT_EQ(block.jitter[1], -0.125f);
  }
  CheckmeadWalk walk(5);
  CheckmeadUniforms first{}, second{};
  walk.advance(0.1f);
  walk.fillUniforms(first, kAspect, 640, 360, 0, 0);
  walk.advance(0.1f);
  walk.fillUniforms(second, kAspect, 640, 360, 0, 0);
  // From the second fill on, the previous matrix and time are those the earlier fill wrote.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(second.previousViewProjection[i], first.viewProjection[i]) << i;
  EXPECT_EQ(second.previousTime, first.time);
}

TEST(CheckmeadWalk, TheProjectionIsReversedWithAnEndlessFarPlane) {
  CheckmeadWalk walk(9);
  CheckmeadUniforms block{};
  walk.fillUniforms(block, kAspect, 640, 360, 0, 0);
  const float* m = block.viewProjection;
  for (const float distance : {0.5f, 4.0f, 300.0f}) {
    const float p[3] = {block.eye[0] + distance * block.forward[0], block.eye[1] + distance * block.forward[1],
                        block.eye[2] + distance * block.forward[2]};
    // The matrix is read column-major: row 2 is m[2], m[6], m[10], m[14].
    const float z = m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14];
    const float w = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    // Reversed depth with no far plane: z/w = 0.02/d. This gives 0.04 at 0.5, 0.005 at 4 and about
    // 0.0000667 at 300. It falls towards zero but never reaches it, and it would be 1 at a
    // distance of 0.02.
    EXPECT_NEAR(z / w, 0.02f / distance, 1e-5f) << distance;
  }
}

TEST(CheckmeadWalk, VisibleTilesLieWithinTheReachInFrontNearestFirst) {
  CheckmeadWalk walk(13);
  std::vector<CheckmeadTile> tiles(CheckmeadWalk::kMostTiles);
  // With no fill yet, the walk has no view to cull against, so no tiles are answered.
  EXPECT_EQ(walk.visibleTiles(tiles.data(), tiles.size()), 0u) << "no fill yet";
  // Half a second at loudness 0.3 keeps the walk loud, so the reach is the loud 20.
  const CheckmeadUniforms block = walkFor(walk, 0.5, 0.3f);
  const std::size_t count = walk.visibleTiles(tiles.data(), tiles.size());
  ASSERT_GT(count, 100u);
  EXPECT_LT(count, 1300u) << "only the tiles within 20 m in front";
  for (std::size_t i = 0; i < count; ++i) {
    const CheckmeadTile& tile = tiles[i];
    // Each tile's near distance is under the reach, its far distance is not below its near one,
    // and the list rises by near distance.
    ASSERT_LT(tile.nearDistance, 20.0f);
    ASSERT_GE(tile.farDistance, tile.nearDistance);
    if (i > 0) {
      ASSERT_GE(tile.nearDistance, tiles[i - 1].nearDistance);
    }
    // The tile's centre is taken as its x and z plus 0.5, and its offset from the eye is projected
    // onto the horizontal part of forward.
    const float ahead = (tile.x + 0.5f - block.eye[0]) * block.forward[0] + (tile.z + 0.5f - block.eye[2]) * block.forward[2];
    ASSERT_GT(ahead, -2.0f) << "no tile well behind the viewer";
  }
  // The capacity caps the count, and a null buffer answers none.
  EXPECT_EQ(walk.visibleTiles(tiles.data(), 7), 7u);
  EXPECT_EQ(walk.visibleTiles(nullptr, 7), 0u);

  walk.setReach(0);
  // A reach of 0 leaves no tile. A reach of 100 is held to the quiet reach of 40, which gives more
  // than twice the count at 20.
  EXPECT_EQ(walk.visibleTiles(tiles.data(), tiles.size()), 0u);
  walk.setReach(100);
  EXPECT_GT(walk.visibleTiles(tiles.data(), tiles.size()), 2 * count) << "100 m is held to 40 m";
  // A tile whose nearest point lies exactly at the reach is left out: straight down from an eye right over a
  // tile's corner, the reach the eye's height.
  walk.setReach(block.eye[1]);
  EXPECT_EQ(walk.visibleTiles(tiles.data(), tiles.size()), 0u);
}

}  // namespace
}  // namespace lum
