// The paintings' own scenes traced small on the software graphics from their shipped framings, each read back
// where a feature of its picture must be: the night bath dark above and lit from under its water, the bright sky
// over the parasol's rise with her white dress against the grass, the long water's far end pale beside the dark
// yews under a clear sky, its fountain standing out of the water, and Ze Zero's loud painted houses and the
// harbour's water mirroring the sky darker.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "painting/Framing.h"
#include "painting/LampGroups.h"
#include "painting/PaintingKeys.h"
#include "painting/PaintingParameters.h"
#include "painting/ThingPlace.h"
#include "rays/RaysBake.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "testing/ShippedFraming.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 90;
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;

// A traced picture and the mean light of its parts.
struct Traced {
  std::vector<float> pixels;

  // Mean luminance over a part of the picture given in fractions (x0, y0, x1, y1; y down).
  double mean(float x0, float y0, float x1, float y1) const {
    double sum = 0;
    int count = 0;
    for (auto y = static_cast<std::uint32_t>(y0 * kHeight); y < static_cast<std::uint32_t>(y1 * kHeight); ++y) {
      for (auto x = static_cast<std::uint32_t>(x0 * kWidth); x < static_cast<std::uint32_t>(x1 * kWidth); ++x) {
        const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
        sum += 0.2126 * pixels[i] + 0.7152 * pixels[i + 1] + 0.0722 * pixels[i + 2];
        ++count;
      }
    }
    return count > 0 ? sum / count : 0.0;
  }
  double mean(const ScreenBox& box) const { return mean(box.x0, box.y0, box.x1, box.y1); }
  // The mean colour of a part of the picture.
  std::array<double, 3> colour(const ScreenBox& box) const {
    std::array<double, 3> sum{};
    int count = 0;
    for (auto y = static_cast<std::uint32_t>(box.y0 * kHeight); y < static_cast<std::uint32_t>(box.y1 * kHeight);
         ++y) {
      for (auto x = static_cast<std::uint32_t>(box.x0 * kWidth); x < static_cast<std::uint32_t>(box.x1 * kWidth);
           ++x) {
        const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
        for (std::size_t c = 0; c < 3; ++c) sum[c] += pixels[i + c];
        ++count;
      }
    }
    for (double& c : sum) c /= count > 0 ? count : 1;
    return sum;
  }
};

// Where a small box in a thing's own frame lands on the picture.
ScreenBox spot(const Framing& framing, std::uint32_t thing, std::array<float, 3> low, std::array<float, 3> high) {
  const ScreenBox box = thingScreenBox(framing, thing, low, high, kAspect, 0.0f);
  EXPECT_EQ(box.ok, 1) << "thing " << thing << " is in the picture";
  return box;
}

class PaintingScenesTest : public ComputeDeviceTest {
 protected:
  // One lamp group of a shipped painting traced `frames` passes of one ray a pixel.
  Traced traced(const Framing& framing, int group, int frames) {
    PaintingParameters block;
    paintingParameters(block, framing, static_cast<float>(group), static_cast<std::int32_t>(framing.groups.size()));
    RaysBake bake;
    EXPECT_TRUE(bake.create(&device(), framing.traceFragment.c_str(), RaysSmoothing{})) << said();
    RaysPassSettings settings;
    settings.divisor = 1;
    settings.seedOffset = static_cast<std::int32_t>(lampGroupSeed(group));
    for (int frame = 0; frame < frames; ++frame) {
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        bake.encodeWithoutBinds(FrameEncoder{nullptr, {kWidth, kHeight}, &passes}, settings, kAspect, 1.0 / 60,
                                &block, sizeof block);
      }));
    }
    Traced picture{bake.developed ? readHalves(*bake.developed) : std::vector<float>{}};
    EXPECT_EQ(picture.pixels.size(), std::size_t{kWidth} * kHeight * 4);
    EXPECT_TRUE(refusals().empty()) << said();
    return picture;
  }
};

TEST_F(PaintingScenesTest, ThePlungeIsDarkAboveAndLitFromUnderItsWater) {
  const Framing framing = shippedFraming("plunge");
  const int lamps = static_cast<int>(framing.groups.size());
  const Traced glow = traced(framing, lamps, 12);
  if (glow.pixels.empty()) return;
  const ScreenBox water = spot(framing, 0, {-2.0f, 0.0f, -3.0f}, {2.0f, 0.04f, 3.0f});
  const double sky = glow.mean(0.0f, 0.0f, 1.0f, 0.12f), pool = glow.mean(water);
  EXPECT_GT(pool, 0.05) << "the water glows in its lamps' group";
  EXPECT_GT(pool, 8.0 * sky) << "and the night above it stays dark";
  const Traced storm = traced(framing, 0, 12);
  EXPECT_LT(storm.mean(water), pool) << "the lightning lights the pool less than its own lamps";
  EXPECT_LT(storm.mean(0.0f, 0.0f, 1.0f, 0.12f), 0.15) << "the storm's sky is dark even in the lightning's group";
}

TEST_F(PaintingScenesTest, TheParasolStandsInWhiteAgainstABrightSkyOverTheRise) {
  const Framing framing = shippedFraming("parasol");
  const Traced sun = traced(framing, 0, 12);
  if (sun.pixels.empty()) return;
  const float scale = framing.things[1].height / 1.626f;
  const ScreenBox dress = spot(framing, 1, {-0.08f * scale, 0.45f * scale, 0.0f}, {0.08f * scale, 0.7f * scale, 0.1f});
  const ScreenBox grass = spot(framing, 1, {-0.5f, -0.3f, 1.5f}, {0.5f, -0.1f, 2.5f});
  const ScreenBox above = spot(framing, 1, {0.6f, 2.3f * scale, 0.0f}, {1.2f, 2.6f * scale, 0.1f});
  const std::array<double, 3> sky = sun.colour(above);
  EXPECT_GT(sun.mean(above), 0.6 * sun.mean(grass)) << "the summer sky over her is near as bright as the sunlit grass";
  EXPECT_GT(sky[2], sky[0]) << "and blue";
  EXPECT_GT(sun.mean(dress), 1.5 * sun.mean(grass)) << "her dress is white against the rise";
  const std::array<double, 3> green = sun.colour(grass);
  EXPECT_GT(green[1], green[0]) << "the rise is green";
  EXPECT_GT(green[1], green[2]);
}

TEST_F(PaintingScenesTest, TheLongWaterFadesIntoMistBetweenItsDarkYews) {
  const Framing framing = shippedFraming("longwater");
  const Traced sun = traced(framing, 0, 12);
  if (sun.pixels.empty()) return;
  const ScreenBox house = spot(framing, 2, {-4.0f, 3.0f, 7.0f}, {4.0f, 8.0f, 7.0f});
  // The fifth yew of each rank (the ranks stand 6.2 m either side of the water's middle, one every 3.8 m).
  const ScreenBox leftYew = spot(framing, 0, {-6.4f, 1.0f, 5.6f}, {-6.0f, 1.6f, 6.0f});
  const ScreenBox rightYew = spot(framing, 0, {6.0f, 1.0f, 5.6f}, {6.4f, 1.6f, 6.0f});
  EXPECT_GT(sun.mean(house), 2.0 * sun.mean(leftYew)) << "the far house is pale in the mist, the yews dark";
  EXPECT_GT(sun.mean(house), 2.0 * sun.mean(rightYew));
  const std::array<double, 3> yew = sun.colour(leftYew);
  EXPECT_GT(yew[1], yew[2]) << "the yews are green";
}

// The long water on a clear summer morning: a blue sky over the house, the house's sunlit front brighter than the
// sky beside it and warm through the thin mist, and the fountain's stone island and bowl standing out of the water
// at the basin's middle.
TEST_F(PaintingScenesTest, TheLongWatersMorningIsClearOverTheSunlitHouseAndItsFountain) {
  const Framing framing = shippedFraming("longwater");
  const Traced sun = traced(framing, 0, 12);
  if (sun.pixels.empty()) return;
  const ScreenBox front = spot(framing, 2, {-10.0f, 1.0f, 7.0f}, {-4.0f, 10.0f, 7.0f});
  const ScreenBox above = spot(framing, 2, {-4.0f, 22.0f, 7.0f}, {4.0f, 24.0f, 7.0f});
  // The jet's place is the bowl's lip, 0.95 m above the water; the island's rim stands 0.3 m out of it.
  const ScreenBox island = spot(framing, 1, {-1.3f, -0.9f, 1.4f}, {1.3f, -0.7f, 1.4f});
  const ScreenBox beside = spot(framing, 1, {-2.9f, -0.9f, 1.4f}, {-1.6f, -0.7f, 1.4f});
  const ScreenBox bowl = spot(framing, 1, {-0.6f, -0.1f, 0.0f}, {0.6f, 0.0f, 0.0f});
  const std::array<double, 3> sky = sun.colour(above);
  EXPECT_GT(sky[2], 2.0 * sky[0]) << "a clear blue sky, not a grey haze";
  EXPECT_GT(sun.mean(front), 1.05 * sun.mean(above)) << "the sunlit house stands out against it";
  const std::array<double, 3> house = sun.colour(front);
  EXPECT_GT(house[0], 1.05 * house[2]) << "in its warm stone: the bluish mist lies thin even at the far end";
  EXPECT_GT(sun.mean(island), 1.6 * sun.mean(beside)) << "the fountain's island stands out of the water";
  EXPECT_GT(sun.mean(bowl), 1.5 * sun.mean(beside)) << "and its bowl above it";
}

// The long water traced with a ray or two a pixel and smoothed as the painting smooths it: where the grey roof meets
// the bright morning sky, each pixel on its outline keeps the light it holds. The sky is open sky to the smoothing's
// guides; taken for a black paint giving off light, its light on that paint came to many times the roof's, and
// evened into the outline it lifted a pale dot above the roof at each step of the slopes.
TEST_F(PaintingScenesTest, TheLongWatersRoofMeetsTheSkyWithoutPaleDots) {
  constexpr std::uint32_t kWide = 320, kHigh = 180;
  const Framing framing = shippedFraming("longwater");
  PaintingParameters block;
  paintingParameters(block, framing, 0.0f, static_cast<std::int32_t>(framing.groups.size()));
  RaysSmoothing smoothing;
  smoothing.guideFragment = "longWaterGuideFragment";
  smoothing.smoothFragment = "longWaterSmoothFragment";
  RaysBake bake;
  ASSERT_TRUE(bake.create(&device(), framing.traceFragment.c_str(), smoothing)) << said();
  RaysPassSettings settings;
  settings.divisor = 1;
  settings.seedOffset = static_cast<std::int32_t>(lampGroupSeed(0));
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      bake.encodeWithoutBinds(FrameEncoder{nullptr, {kWide, kHigh}, &passes}, settings, kAspect, 1.0 / 60, &block,
                              sizeof block);
    }));
  }
  settings.smooth = 1;
  const RaysPassBinds binds;
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      bake.smooth(FrameEncoder{nullptr, {kWide, kHigh}, &passes}, settings, &block, sizeof block, binds);
    }));
  }
  ASSERT_TRUE(bake.film && bake.smoothed) << said();
  const std::vector<float> film = readFloats(*bake.film), smooth = readFloats(*bake.smoothed);
  ASSERT_EQ(film.size(), std::size_t{kWide} * kHigh * 4);
  ASSERT_EQ(smooth.size(), film.size());
  const auto light = [&](const std::vector<float>& pixels, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * kWide + x) * 4;
    return 0.2126f * pixels[i] + 0.7152f * pixels[i + 1] + 0.0722f * pixels[i + 2];
  };
  // The roof's front slope in its middle, and the upper part of its left end with the sky about it.
  const ScreenBox middle = spot(framing, 2, {-2.0f, 14.3f, 4.0f}, {2.0f, 14.7f, 4.0f});
  const ScreenBox roof = spot(framing, 2, {-12.6f, 15.0f, -7.0f}, {-7.0f, 18.7f, 7.0f});
  float roofLight = 0;
  int count = 0;
  for (auto y = static_cast<std::uint32_t>(middle.y0 * kHigh); y <= static_cast<std::uint32_t>(middle.y1 * kHigh); ++y) {
    for (auto x = static_cast<std::uint32_t>(middle.x0 * kWide); x <= static_cast<std::uint32_t>(middle.x1 * kWide);
         ++x) {
      roofLight += light(smooth, x, y), ++count;
    }
  }
  ASSERT_GT(count, 0);
  roofLight /= static_cast<float>(count);
  const ScreenBox above = spot(framing, 2, {-4.0f, 22.0f, 7.0f}, {4.0f, 24.0f, 7.0f});
  const float skyLight = light(smooth, static_cast<std::uint32_t>(0.5f * (above.x0 + above.x1) * kWide),
                               static_cast<std::uint32_t>(0.5f * (above.y0 + above.y1) * kHigh));
  ASSERT_LT(skyLight, 0.9f * roofLight) << "the sky is darker than the roof";
  int lifted = 0;
  for (auto y = static_cast<std::uint32_t>(roof.y0 * kHigh) - 2; y <= static_cast<std::uint32_t>(roof.y1 * kHigh); ++y) {
    for (auto x = static_cast<std::uint32_t>(roof.x0 * kWide) - 2; x <= static_cast<std::uint32_t>(roof.x1 * kWide); ++x) {
      // A pixel part roof and part sky holds a light between theirs; evened, it may take more of either, but no more.
      const float held = light(film, x, y), evened = light(smooth, x, y);
      if (held <= 1.03f * skyLight || held >= 0.97f * roofLight || evened <= 1.03f * roofLight) continue;
      if (++lifted <= 3) {
        ADD_FAILURE() << "the pixel at " << x << ", " << y << " is lifted to " << evened << " from " << held
                      << " above the roof's " << roofLight;
      }
    }
  }
  EXPECT_EQ(lifted, 0) << "pale dots along the roof's outline";
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(PaintingScenesTest, ZeZerosHousesArePaintedLoudAndItsWaterMirrorsTheSkyDarker) {
  const Framing framing = shippedFraming("laboca");
  const Traced sun = traced(framing, 0, 12);
  if (sun.pixels.empty()) return;
  const ScreenBox front = spot(framing, 2, {-2.5f, 1.0f, -2.0f}, {-2.5f, 5.5f, 2.0f});
  const std::array<double, 3> paint = sun.colour(front);
  const double most = std::max({paint[0], paint[1], paint[2]}), least = std::min({paint[0], paint[1], paint[2]});
  EXPECT_GT(most, 1.8 * least) << "the house is painted a loud colour";
  // The open water left of the quay, 10 to 20 m down the harbour, and the sky straight above it.
  const ScreenBox water = spot(framing, 0, {-16.0f, 0.0f, 10.0f}, {-10.0f, 0.0f, 20.0f});
  const double sky = sun.mean(water.x0, 0.0f, water.x1, 0.15f);
  EXPECT_LT(sun.mean(water), 0.8 * sky) << "the murky water mirrors the sky darker";
  EXPECT_GT(sun.mean(water), 0.1 * sky) << "but mirrors it";
}

}  // namespace
}  // namespace lum::testing
