// The copper kitchen: the flame's lean and glow, the kettle's rock and steam, their steps and counts.
#include "painting/scenes/CopperKitchenScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "painting/Framing.h"
#include "testing/ShippedFraming.h"
#include "painting/ThingPlace.h"
#include "painting/PaintingRows.h"
#include "painting/LampGroups.h"

namespace lum {
namespace {

// One 60 fps frame, the step the helpers take by default.
constexpr float kFrame = 1.0f / 60.0f;

// Steps the flame's seven values by dt for about `seconds`. The 1e-6 keeps float drift from adding
// an extra step, so a call for a single kFrame runs exactly one step.
void flame(std::array<float, 7>& v, const std::vector<float>& bands, float seconds, float dt = kFrame) {
  for (float t = 0; t < seconds - 1e-6f; t += dt) copperKitchenFlameLive(v.data(), 7, bands, dt, Framing{});
}

// Does the same for the kettle's thirteen values, with its other arguments held fixed.
void kettle(std::array<float, 13>& v, const std::vector<float>& bands, float seconds, float dt = kFrame) {
  for (float t = 0; t < seconds - 1e-6f; t += dt) {
    copperKitchenKettleFullLive(v.data(), 13, {}, 1, bands, 0.0, false, false, dt, Framing{});
  }
}

// Bands loud in the low-middle sevenths only: they push the flame one way.
std::vector<float> lowMiddle() {
  // Seventy bands fall into sevenths of ten, so indices 20 to 39 are the third and fourth
  // sevenths.
  std::vector<float> bands(70, 0.0f);
  for (int i = 20; i < 40; ++i) bands[static_cast<std::size_t>(i)] = 0.8f;
  return bands;
}

// Here v[0] is the lean and v[2] the glow. After lowMiddle leans the flame, the glow is set to 1,
// and 180 silent frames (3 s) must leave exp(−3 / 0.4) ≈ 0.00055.
TEST(CopperKitchenScene, TheFlameLeansWithTheMusicAndSwingsBackInSilence) {
  std::array<float, 7> v{};
  flame(v, lowMiddle(), 0.3f);
  EXPECT_GT(v[0], 0.05f) << "the low middle leans it";
  v[2] = 1.0f;
  std::vector<float> silence(70, 0.0f);
  int crossings = 0;
  float last = v[0];
  for (int frame = 0; frame < 180; ++frame) {
    flame(v, silence, kFrame);
    // Counts sign changes of the lean; a lean that only crept back to rest would cross none.
    if ((v[0] > 0) != (last > 0)) ++crossings;
    last = v[0];
  }
  EXPECT_GE(crossings, 2) << "a damped spring swings through its rest";
  EXPECT_LT(std::abs(v[0]), 0.05f);
  EXPECT_NEAR(v[2], std::exp(-3.0f / 0.4f), 1e-3f) << "the glow fades with 0.4 s";

  // A lean of 0.99 with v[1] at 4 passes 1 in one step. The lean must be held at exactly 1 and
  // v[1] zeroed.
  std::array<float, 7> pushed{};
  pushed[0] = 0.99f, pushed[1] = 4.0f;
  flame(pushed, silence, kFrame);
  EXPECT_EQ(pushed[0], 1.0f);
  EXPECT_EQ(pushed[1], 0.0f) << "a lean pushed past 1 stops there";
}

// Bands 0 to 19 at 0.9 for 3 s drive v[2] above 0.9, rock v[0] and v[1] and raise v[6], while v[8]
// and v[11] stay 0. Thirty silent seconds must bring v[0], v[1], v[2] and the phase v[9] to
// exactly 0, and a further second must not advance the phase.
TEST(CopperKitchenScene, TheKettleRocksWithTheBassAndComesToRest) {
  std::vector<float> bass(70, 0.0f);
  for (int i = 0; i < 20; ++i) bass[static_cast<std::size_t>(i)] = 0.9f;
  std::array<float, 13> v{};
  kettle(v, bass, 3.0f);
  EXPECT_GT(v[2], 0.9f);
  EXPECT_GT(std::abs(v[0]) + std::abs(v[1]), 0.1f) << "it rocks";
  EXPECT_GT(v[6], 0.0f) << "and steams";
  EXPECT_EQ(v[8], 0.0f);
  EXPECT_EQ(v[11], 0.0f);
  kettle(v, std::vector<float>(70, 0.0f), 30.0f);
  EXPECT_EQ((std::array<float, 4>{v[0], v[1], v[2], v[9]}), (std::array<float, 4>{0, 0, 0, 0}))
      << "at rest its phase is reset";
  const float phase = v[9];
  kettle(v, std::vector<float>(70, 0.0f), 1.0f);
  EXPECT_EQ(v[9], phase) << "a kettle at rest keeps its phase still";
}

// One 0.5 s step must equal one 1/30 s step, so steps are capped at a thirtieth. Below, counts one
// short of seven and of thirteen must leave every value as it was.
TEST(CopperKitchenScene, LongFramesAndShortCountsAreTakenSafely) {
  std::array<float, 7> once{}, longFrame{};
  flame(once, lowMiddle(), 1.0f / 30.0f, 1.0f / 30.0f);
  flame(longFrame, lowMiddle(), 0.5f, 0.5f);
  EXPECT_EQ(once, longFrame) << "a 0.5 s frame counts as a thirtieth";
  std::array<float, 13> kettleOnce{}, kettleLong{};
  kettle(kettleOnce, lowMiddle(), 1.0f / 30.0f, 1.0f / 30.0f);
  kettle(kettleLong, lowMiddle(), 0.5f, 0.5f);
  EXPECT_EQ(kettleOnce, kettleLong);

  std::array<float, 13> v{};
  v.fill(0.5f);
  const std::array<float, 13> before = v;
  copperKitchenFlameLive(v.data(), 6, lowMiddle(), kFrame, Framing{});
  copperKitchenKettleFullLive(v.data(), 12, {}, 1, lowMiddle(), 0.0, false, false, kFrame, Framing{});
  EXPECT_EQ(v, before) << "too few values: untouched";
}

TEST(CopperKitchenScene, TheSteamsReachHoldsTheKettleAndItsSteam) {
  Framing framing;
  framing.eye = {0, 1.4f, 2.5f}, framing.look = {0, 0.9f, 0}, framing.focalLength = 30;
  FramingThing& k = framing.things[1];
  k.present = 1, k.x = 0, k.y = 0.9f, k.width = 0.3f, k.depth = 0.25f, k.height = 0.3f;
  // The steam box must lie inside the reach computed for the same framing and aspect 1.6.
  const ScreenBox steam = copperKitchenKettleBox(framing, 1.6f, 0.0f);
  const ScreenBox reach = copperKitchenKettleReach(framing, 1.6f, 0.0f);
  ASSERT_EQ(steam.ok, 1);
  ASSERT_EQ(reach.ok, 1);
  EXPECT_LE(reach.x0, steam.x0);
  EXPECT_LE(reach.y0, steam.y0);
  EXPECT_GE(reach.x1, steam.x1);
  EXPECT_GE(reach.y1, steam.y1);
  // Copying the kettle into thing 9 gives the flame box something to frame.
  framing.things[9] = k;
  EXPECT_EQ(copperKitchenFlameBox(framing, 1.6f, 0.0f).ok, 1);
}

// The shipped kitchen: traced in its row's groups; the fire inside the hearth, the kettle hung over it with its
// steam above the flame, and both in view.
TEST(CopperKitchenScene, ItsFramingHangsTheKettleOverTheFireInTheHearth) {
  const Framing framing = testing::shippedFraming("copperkitchen");
  EXPECT_EQ(lampGroupCount(framing), framingRowByName("copperkitchen")->groupCount);
  const FramingThing& hearth = framing.things[7];
  const FramingThing& fire = framing.things[9];
  // Things 7 and 9 are the hearth and the fire. The fire's centre must sit 0.3 inside the hearth's
  // half width and within its half depth.
  EXPECT_LT(std::abs(fire.x - hearth.x), 0.5f * hearth.width - 0.3f) << "the fire within the hearth's opening";
  EXPECT_LT(std::abs(fire.z - hearth.z), 0.5f * hearth.depth);
  const ScreenBox flame = copperKitchenFlameBox(framing, 16.0f / 9.0f, 0.0f);
  const ScreenBox steam = copperKitchenKettleBox(framing, 16.0f / 9.0f, 0.0f);
  ASSERT_EQ(flame.ok, 1);
  ASSERT_EQ(steam.ok, 1);
  EXPECT_LT(steam.y0, flame.y0) << "the steam rises above the flame";
  // The two boxes' horizontal spans overlap when the larger left edge lies left of the smaller
  // right edge.
  EXPECT_LT(std::max(flame.x0, steam.x0), std::min(flame.x1, steam.x1)) << "the kettle hangs over the fire";
  EXPECT_EQ(copperKitchenKettleReach(framing, 16.0f / 9.0f, 0.0f).ok, 1);
}

}  // namespace
}  // namespace lum
