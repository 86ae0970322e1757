// The Clothesline's scene block: the camera's projection and view for wide and narrow pictures, the posts'
// rope ends on the lines, the switches row, the cloud layers' split phase and the rows a missing cloth keeps.
#include "places/vol4/ClotheslineScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "places/vol4/ClotheslineSettings.h"
#include "places/vol4/WindOctaves.h"

namespace lum {
namespace {

namespace at = clothesline_rows;

// Row r of the block is four consecutive floats starting at 4 * r, so the block is read as a flat
// list of four-float rows.
std::array<float, 4> row(const ClotheslineSceneBlock& block, std::size_t r) {
  return {block[4 * r], block[4 * r + 1], block[4 * r + 2], block[4 * r + 3]};
}

// Treats the first four rows as a 4x4 matrix stored column by column and multiplies the point,
// taken with w = 1, into clip space.
std::array<float, 4> clip(const ClotheslineSceneBlock& block, const std::array<float, 3>& p) {
  std::array<float, 4> c{};
  for (int i = 0; i < 4; ++i) {
    c[i] = block[i] * p[0] + block[4 + i] * p[1] + block[8 + i] * p[2] + block[12 + i];
  }
  return c;
}

// A zeroed block and a fresh streak window each time, so every call is a first refresh that places
// the window.
ClotheslineSceneBlock filled(const ClotheslineModel& model, const ClotheslineView& view) {
  ClotheslineSceneBlock block{};
  ClotheslineStreakWindow streaks;
  fillClotheslineScene(block, model, view, streaks);
  return block;
}

// The wide pictures keep a 42 degree vertical view; the square one keeps the 16:9 horizontal view
// instead, so its vertical angle opens to 68.6 degrees.
TEST(ClotheslineSceneTest, CameraKeepsTheWidePicturesView) {
  const struct {
    float aspect;
    double degrees;
  } cases[] = {{2.0f, 42.0}, {16.0f / 9.0f, 42.0}, {1.0f, 68.6}};
  const std::array<float, 3> eye{4.5814004f, 1.45f, 5.814703f};
  const std::array<float, 3> forward{-0.0963118f, -0.016052f, -0.9952218f};
  for (const auto& c : cases) {
    ClotheslineView view;
    view.aspect = c.aspect;
    const ClotheslineSceneBlock block = filled({}, view);
    // The right row's w holds the tangent of half the vertical angle: tan 21° is about 0.384, and
    // 0.384 * 16/9 is about 0.682, which gives 2 * atan(0.682), about 68.6 degrees, at aspect 1.
    EXPECT_NEAR(2.0 * std::atan(row(block, at::kRight)[3]) * 180.0 / 3.14159265358979, c.degrees, 0.05);
    EXPECT_EQ(row(block, at::kEye)[3], c.aspect);
    // Points straight ahead of the eye must land at the picture's centre with w equal to their
    // distance; depth is about 0 at 0.1, 0.99 at 10 and 1 at 3000.
    for (float distance : {0.1f, 10.0f, 3000.0f}) {
      const std::array<float, 3> ahead{eye[0] + distance * forward[0], eye[1] + distance * forward[1],
                                       eye[2] + distance * forward[2]};
      const std::array<float, 4> p = clip(block, ahead);
      EXPECT_NEAR(p[0] / p[3], 0.0, 1e-4) << distance;
      EXPECT_NEAR(p[1] / p[3], 0.0, 1e-4) << distance;
      EXPECT_NEAR(p[3], distance, 1e-3 * distance) << distance;
      EXPECT_NEAR(p[2] / p[3], distance < 1.0f ? 0.0 : distance > 1000.0f ? 1.0 : 0.99, 1e-2) << distance;
    }
    // The homestead's left lines post is in view, in the picture's left half.
    const std::array<float, 4> post = clip(block, homesteadPoint(-2.55f, 1.0f, 0.0f));
    // A post in the left half has an x/w between -1 and 0.
    EXPECT_GT(post[0] / post[3], -1.0f);
    EXPECT_LT(post[0] / post[3], 0.0f);
  }
}

TEST(ClotheslineSceneTest, RopesRunAlongTheLinesBetweenTheCrossbars) {
  const ClotheslineSceneBlock block = filled({}, {});
  for (int line = 0; line < 2; ++line) {
    for (int post = 0; post < 2; ++post) {
      // Rope-end rows run two per line, one per post, each at height 2.1.
      const std::array<float, 4> end = row(block, at::kRopeEnds + 2 * line + post);
      EXPECT_NEAR(end[1], 2.1f, 1e-5);
      EXPECT_EQ(end[3], 0.004f);
      // Back into the homestead frame: across the lines it sits on its line.
      const float dx = end[0] + 1.799f, dz = end[2] + 3.087f;
      EXPECT_NEAR(dx * 0.7660444f + dz * 0.6427876f, kClotheslineLineZ[line], 1e-4) << line << post;
    }
  }
  // Each post's box stands from the ground to 2.32 m.
  for (int post = 0; post < 2; ++post) {
    // Post boxes lie 16 rows apart, with a centre row and, two rows later, a half-extent row whose
    // height may carry either sign.
    const std::array<float, 4> centre = row(block, at::kTimber + 16 * post);
    const std::array<float, 4> half = row(block, at::kTimber + 16 * post + 2);
    EXPECT_NEAR(centre[1] - std::abs(half[1]), 0.0f, 1e-5);
    EXPECT_NEAR(centre[1] + std::abs(half[1]), 2.32f, 1e-5);
  }
}

// The second switch stays 1 in every case; skipping streaks raises the first, and skipping the
// shadow lookup, sky and grass raises the third.
TEST(ClotheslineSceneTest, SwitchesRowFollowsTheSkippedLookups) {
  const struct {
    std::uint32_t skip;
    std::array<float, 4> switches;
  } cases[] = {{0, {0, 1, 0, 0}},
               {kSkipStreaks, {1, 1, 0, 0}},
               {kSkipShadowLookup | kSkipSky | kSkipGrass, {0, 1, 1, 0}}};
  for (const auto& c : cases) {
    ClotheslineView view;
    view.lineSkip = c.skip;
    EXPECT_EQ(row(filled({}, view), at::kSwitches), c.switches) << c.skip;
  }
}

// The phase splits into a base that is a whole multiple of 1024 and a float remainder: 1500 gives
// 1024 and 476, and 100.5 gives 0 and 100.5. NaN and infinity fall back to 0 for both.
TEST(ClotheslineSceneTest, CloudLayersCarryACoarseBaseAndAFinePhase) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double cloudPhase;
    double base;
    float phase;
  } cases[] = {{1500.0, 1024.0, 476.0f}, {100.5, 0.0, 100.5f}, {nan, 0.0, 0.0f},
               {std::numeric_limits<double>::infinity(), 0.0, 0.0f}};
  for (const auto& c : cases) {
    ClotheslineModel model;
    model.cloudPhase = c.cloudPhase;
    const ClotheslineSceneBlock block = filled(model, {});
    const std::size_t b = at::kCloudLayerB;
    EXPECT_EQ(row(block, b + 1)[3], c.phase) << c.cloudPhase;
    std::array<float, 32> octaves{};
    // The layer's 32 octave floats, eight rows from b + 12, must match windOctaves built on the
    // coarse base, not on the full phase.
    windOctaves(octaves.data(), 1.0f, -0.6f, 55.0f, c.base, 0.6f);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(block[4 * (b + 12) + i], octaves[i]) << c.cloudPhase << " " << i;
    // The two layers' x values stay 140 and 70 whatever the phase.
    EXPECT_EQ(row(block, b)[0], 70.0f);
    EXPECT_EQ(row(block, at::kCloudLayerA)[0], 140.0f);
  }
}

// When no cloth is made, a refill leaves the gust rows as the last cloth-made fill wrote them.
TEST(ClotheslineSceneTest, WithoutAClothTheGustRowsKeepTheirValues) {
  ClotheslineModel model;
  model.gustActive = true;
  model.gustPosition = {1.0f, 2.0f, 3.0f};
  model.windClock = 70.0;
  ClotheslineView view;
  view.clothMade = true;
  ClotheslineSceneBlock block = filled(model, view);
  EXPECT_EQ(row(block, at::kGust), (std::array<float, 4>{1.0f, 2.0f, 3.0f, 1.4f}));
  // The wind clock is wrapped by 20π, so 70 becomes about 7.17.
  EXPECT_NEAR(row(block, at::kWind)[3], 70.0 - 62.83185, 1e-4);
  model.gustPosition = {9.0f, 9.0f, 9.0f};
  view.clothMade = false;
  ClotheslineStreakWindow streaks;
  fillClotheslineScene(block, model, view, streaks);
  EXPECT_EQ(row(block, at::kGust), (std::array<float, 4>{1.0f, 2.0f, 3.0f, 1.4f}));
}

// The fill returns true only when it has to bake the streaks again.
TEST(ClotheslineSceneTest, StreaksAreBakedAgainOnlyWhenTheViewLeavesTheirWindow) {
  ClotheslineModel model;
  ClotheslineView view;
  ClotheslineSceneBlock block{};
  ClotheslineStreakWindow streaks;
  EXPECT_TRUE(fillClotheslineScene(block, model, view, streaks));  // the first refresh places the window
  const std::array<double, 4> seen = streakViewBox(view.aspect, 0.0);
  const std::array<float, 4> window = row(block, at::kStreakWindow);
  EXPECT_EQ(window, streaks.window);
  // The window row is (x, y, width, height) and must enclose the seen box on all four sides.
  EXPECT_LT(window[0], seen[0]);
  EXPECT_LT(window[1], seen[1]);
  EXPECT_GT(window[0] + window[2], seen[2]);
  EXPECT_GT(window[1] + window[3], seen[3]);
  EXPECT_FALSE(fillClotheslineScene(block, model, view, streaks));

  // A small drift stays inside; a long one is noticed a refresh later, with the new coarse base.
  model.cloudPhase = 3.0;
  // A drift of 3 stays inside the window, so no bake is asked for.
  EXPECT_FALSE(fillClotheslineScene(block, model, view, streaks));
  EXPECT_FALSE(fillClotheslineScene(block, model, view, streaks));
  model.cloudPhase = 20000.0;
  // A jump to 20000 is noticed only on the following refresh, whose new base is 19 * 1024 = 19456,
  // leaving 544 as the fine phase.
  EXPECT_FALSE(fillClotheslineScene(block, model, view, streaks));
  EXPECT_TRUE(fillClotheslineScene(block, model, view, streaks));
  EXPECT_EQ(streaks.base, 19456.0);
  EXPECT_EQ(row(block, at::kCloudLayerA + 1)[3], static_cast<float>(20000.0 - 19456.0));
  EXPECT_FALSE(fillClotheslineScene(block, model, view, streaks));

  // A much wider picture sees more of the layer.
  view.aspect = 3.0f;
  // At aspect 3 the seen box outgrows the window, so the streaks are baked again.
  EXPECT_TRUE(fillClotheslineScene(block, model, view, streaks));
}

}  // namespace
}  // namespace lum
