#include "places/vol7/ToyBlocksUniforms.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// How much an item's soft shadow darkens the floor at (x, z), as the room's shader reckons it from the item's
// pose: its footprint (the ball's disc, or the block's turned rectangle shrunk to 0.92) softened by its size.
float darkening(const ToyBlocksItem& item, float x, float z) {
  const float rx = x - item.shadowCentre[0];
  const float rz = z - item.shadowCentre[1];
  float dist;
  if (item.shape == 2) {
    dist = std::hypot(rx, rz) - 0.5f;
  } else {
    const float length = std::hypot(item.xAxis[0] + 1e-6f, item.xAxis[2]);
    const float ax = (item.xAxis[0] + 1e-6f) / length, az = item.xAxis[2] / length;
    const float qx = std::fabs(rx * ax + rz * az) - item.half[0] * 0.92f;
    const float qz = std::fabs(-rx * az + rz * ax) - item.half[2] * 0.92f;
    dist = std::hypot(std::max(qx, 0.0f), std::max(qz, 0.0f)) + std::min(std::max(qx, qz), 0.0f);
  }
  const float s = std::clamp((dist + item.shadowSize) / (2 * item.shadowSize + 0.08f), 0.0f, 1.0f);
  return item.shadowStrength * (1 - s * s * (3 - 2 * s));
}

bool inRect(const float* rect, ScreenSpot spot) {
  return spot.sx >= rect[0] && spot.sy >= rect[1] && spot.sx <= rect[2] && spot.sy <= rect[3];
}

// The shader skips every item outside the rectangle around all of them, and every shadow beyond its reach or
// outside the rectangle around all shadows: nothing an item draws or darkens may lie outside them.
TEST(ToyBlocksUniforms, TheSkippingBoundsHoldAllThatTheItemsDrawAndDarken) {
  ToyBlocksScene scene;
  toyBlocksFixedScene(scene);
  for (const bool ball : {false, true}) {
    scene.ballActive = ball ? 1 : 0;
    scene.ballPosition = {0.8f, 0.62f, 1.6f};
    scene.ballAxes[0] = {1, 0, 0};
    scene.ballAxes[1] = {0, 1, 0};
    scene.ballAxes[2] = {0, 0, 1};
    ToyBlocksUniforms u{};
    fillToyBlocksUniforms(scene, 16.0f / 9.0f, 720, u);
    int shadows = 0;
    for (const ToyBlocksItem& item : u.items) {
      if (item.rect[0] > item.rect[2]) continue;
      EXPECT_TRUE(inRect(u.itemsRect, {item.rect[0], item.rect[1]}) && inRect(u.itemsRect, {item.rect[2], item.rect[3]}));
      // Every pixel of the picture inside the item's rect finds the item's bit in its tile.
      const int slot = int(&item - u.items.data());
      for (float px = 0.5f / 1280; px < 1; px += 1.0f / 1280) {
        for (float py = 0.5f / 720; py < 1; py += 3.0f / 720) {
          const ScreenSpot spot{(px * 2 - 1) * u.xScale, (1 - py * 2) * u.yScale};
          if (!inRect(item.rect, spot)) continue;
          const int tile = std::min(int(py * kToyBlocksTilesDown), kToyBlocksTilesDown - 1) * kToyBlocksTilesAcross +
                           std::min(int(px * kToyBlocksTilesAcross), kToyBlocksTilesAcross - 1);
          ASSERT_NE(u.tileItems[tile] & (1 << slot), 0) << "slot " << slot << " at " << px << ", " << py;
        }
      }
      if (item.shadowStrength <= 0) continue;
      ++shadows;
      for (float x = -4.0f; x <= 4.0f; x += 0.02f) {
        for (float z = -2.6f; z <= 4.0f; z += 0.02f) {
          if (darkening(item, x, z) <= 1e-6f) continue;
          ASSERT_LE(std::hypot(x - item.shadowCentre[0], z - item.shadowCentre[1]), item.shadowReach)
              << "ball " << ball << " at " << x << ", " << z;
          for (const float y : {0.0f, 0.05f, 0.3f}) {
            ASSERT_TRUE(inRect(u.shadowsRect, toyBlocksProject({x, y, z}))) << x << ", " << y << ", " << z;
          }
        }
      }
    }
    EXPECT_EQ(shadows, kToyBlockCount + (ball ? 1 : 0));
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
