// The campfire place's rules on the processor: the picture fitted to its pixel budget, the flare's rise and
// decay after a surge, and the backdrop's key.
#include "places/vol2/camping/CampingEffect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lum {
namespace {

// The cases show three outcomes: a side under 16 is raised to 16 even when the aspect is lost (1x1
// and 16x1 both become 16x16), sizes within the budget pass through unchanged, and only 7680x4320
// is scaled down.
TEST(CampingEffect, ThePictureFitsThreePointSevenMillionPixelsAndNoSideUnderSixteen) {
  struct Case {
    std::uint32_t width, height, fittedWidth, fittedHeight;
  };
  // 2560x1440 is 3,686,400 pixels, just under 3.7e6, so it is kept. 7680x4320 is about 33.2
  // million pixels, so each side is scaled by about sqrt(3.7e6 / 33.18e6) ≈ 0.334, giving
  // 2565x1443.
  const Case cases[] = {{1, 1, 16, 16},          {640, 360, 640, 360}, {1280, 720, 1280, 720},
                        {2560, 1440, 2560, 1440}, {16, 1, 16, 16},     {7680, 4320, 2565, 1443}};
  for (const Case& c : cases) {
    const PixelSize size = CampingEffect::fitted(c.width, c.height);
    EXPECT_EQ(size.width, c.fittedWidth) << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.fittedHeight) << c.width << "x" << c.height;
  }
  const PixelSize eightK = CampingEffect::fitted(7680, 4320);
  // 2565 x 1443 is 3,701,295 pixels, a little over 3.7e6, so the bound allows 0.1% above the
  // budget for the whole pixels each side is given.
  EXPECT_LE(double(eightK.width) * eightK.height, 3.7e6 * 1.001);
  EXPECT_NEAR(double(eightK.width) / eightK.height, 7680.0 / 4320.0, 0.002) << "the aspect is kept";
}

TEST(CampingEffect, TheFlareRisesFromWhereItWasThenFadesOverSeconds) {
  struct Case {
    double since, start, flare;
  };
  // The cases follow one curve. Before the surge the flare is 0. Over 0.35 s it climbs in a
  // straight line from start to 1, so at 0.175 s 0 gives 0.5 and 0.6 gives 0.8. After that it
  // falls as exp(-(since - 0.35) / 2.5) from any start: 2.85 s gives e^-1 and 10.35 s gives e^-4.
  const Case cases[] = {{-0.1, 0.0, 0.0},  {0.0, 0.0, 0.0},   {0.175, 0.0, 0.5},          {0.35, 0.0, 1.0},
                        {0.0, 0.6, 0.6},   {0.175, 0.6, 0.8}, {2.85, 0.0, std::exp(-1.0)}, {10.35, 0.3, std::exp(-4.0)}};
  for (const Case& c : cases) EXPECT_NEAR(CampingEffect::flare(c.since, c.start), c.flare, 1e-9) << c.since;
}

TEST(CampingEffect, TheBackdropKeyRepeatsForTheSameSceneAndChangesWithAnyOfIt) {
  CampingScene scene;
  scene.width = 640;
  scene.height = 360;
  scene.sampleCount = 16;
  scene.bakeMark = 1e6f;
  // The second argument seeds the hash, so the same scene with the same seed must give the same
  // key, while one changed field or a different seed must not.
  const std::uint64_t key = CampingEffect::backdropKey(scene, 0);
  EXPECT_EQ(CampingEffect::backdropKey(scene, 0), key);
  CampingScene wider = scene;
  wider.width = 641;
  EXPECT_NE(CampingEffect::backdropKey(wider, 0), key);
  EXPECT_NE(CampingEffect::backdropKey(scene, 0xCBF29CE484222325ull), key) << "the basis starts the hash";
}

}  // namespace
}  // namespace lum
