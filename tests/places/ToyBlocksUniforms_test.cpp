#include "places/vol7/ToyBlocksUniforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "places/vol7/ToyBlocksEffect.h"

namespace lum {
namespace {

TEST(ToyBlocksUniforms, ScalesKeepAFourByThreeFrameInView) {
  ToyBlocksScene scene;
  toyBlocksFixedScene(scene);
  ToyBlocksUniforms u{};
  const struct {
    float aspect;
    float xScale;
    float yScale;
  } cases[] = {{1.0f, 4.0f / 3.0f, 4.0f / 3.0f}, {2.0f, 2.0f, 1.0f}, {0.0f, 4.0f / 3.0f, 4.0f / 3.0f}};
  for (const auto& c : cases) {
    fillToyBlocksUniforms(scene, c.aspect, 720, u);
    EXPECT_FLOAT_EQ(u.xScale, c.xScale) << c.aspect;
    EXPECT_FLOAT_EQ(u.yScale, c.yScale) << c.aspect;
    EXPECT_FLOAT_EQ(u.pixelSize, 2 * c.yScale / 720) << c.aspect;
  }
}

TEST(ToyBlocksUniforms, ItemsGoFarthestFirstWithTheParkedBallAtTheBack) {
  ToyBlocksScene scene;
  toyBlocksFixedScene(scene);
  // Blocks 4 and 5 stand mirrored about the eye's plane: equally far, so they keep their order.
  ToyBlocksUniforms u{};
  fillToyBlocksUniforms(scene, 16.0f / 9.0f, 1080, u);
  const ToyBlocksItem& parked = u.items[0];
  EXPECT_EQ(parked.shape, 2);
  EXPECT_EQ(parked.z, -400.0f);
  EXPECT_EQ(parked.rect[0], 1e6f);
  EXPECT_EQ(parked.rect[2], -1e6f);
  EXPECT_EQ(parked.shadowStrength, 0.0f);
  int fourAt = -1;
  int fiveAt = -1;
  float last = 1e30f;
  const Vec3f eye = kToyBlocksEye;
  for (int i = 1; i < kToyBlockCount + 1; ++i) {
    const ToyBlocksItem& item = u.items[i];
    const float d = std::hypot(item.x - eye.x, item.y - eye.y, item.z - eye.z);
    EXPECT_LE(d, last + 1e-5f) << i;
    last = d;
    if (item.face == 3) fourAt = i;
    if (item.face == 7) fiveAt = i;
  }
  EXPECT_LT(fourAt, fiveAt);
  EXPECT_EQ(fiveAt, fourAt + 1);

  // A block resting on the mat casts its full shadow, under it; the block held up casts a fainter, wider one.
  for (const ToyBlocksItem& item : u.items) {
    if (item.face == 5) {  // block 9, caught in mid-air
      EXPECT_LT(item.shadowStrength, 0.2f);
      EXPECT_GT(item.shadowSize, 0.3f);
    } else if (item.face == 3) {  // block 4, on the mat
      EXPECT_NEAR(item.shadowStrength, 0.34f, 1e-4f);
      EXPECT_NEAR(item.shadowCentre[0], item.x, 1e-4f);
    }
  }
}

TEST(ToyBlocksUniforms, LoudnessIgnoresNonFiniteSamples) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float broken[] = {nan, inf, -inf};
  const float mixed[] = {0.1f, nan, 0.1f, inf};
  const float loud[] = {0.9f, -0.9f};
  EXPECT_EQ(toyBlocksLoudness(broken, 3), 0.0f);
  EXPECT_NEAR(toyBlocksLoudness(mixed, 4), 3 * std::sqrt(0.02f / 4), 1e-6f) << "they count in the mean";
  EXPECT_EQ(toyBlocksLoudness(loud, 2), 1.0f);
  EXPECT_EQ(toyBlocksLoudness(nullptr, 0), 0.0f);
}

}  // namespace
}  // namespace lum
