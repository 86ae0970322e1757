// The modelled rooms of the sixth volume traced small on the software graphics, one lamp group at a time: each
// group's light falls where the room puts it. A candle burns and lights the table in its own group and not in the
// dusk's; the hearth's fire in the fire's groups; each tube of the hotel's sign glows in its band's group, lights
// the room in its own colour and glows through the blind over its letter's whole square, and the desk lamp in its
// own; the court beyond the Delft doorway lies in sunlight; the lacemaker's window shines. And the village's board
// under its tree, whose cotton snow lies white in the tree's lights.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "testing/ShippedFraming.h"
#include "painting/Framing.h"
#include "painting/LampGroups.h"
#include "painting/PaintingKeys.h"
#include "painting/PaintingParameters.h"
#include "painting/ThingPlace.h"
#include "painting/scenes/CopperKitchenScene.h"
#include "painting/scenes/DelftRoomScene.h"
#include "painting/scenes/DutchLaceScene.h"
#include "painting/scenes/NightOfficeScene.h"
#include "painting/scenes/SpanishLaceScene.h"
#include "rays/RaysBake.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 96, kHeight = 54;
constexpr float kAspect = static_cast<float>(kWidth) / kHeight;

struct Picture {
  std::vector<float> pixels;

  double luminance(std::uint32_t x, std::uint32_t y) const {
    const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
    return 0.2126 * pixels[i] + 0.7152 * pixels[i + 1] + 0.0722 * pixels[i + 2];
  }
  // The mean brightness, and the mean of one channel, over a box of the picture (fractions, y down).
  double meanOver(const ScreenBox& box, int channel = -1) const {
    const auto x0 = static_cast<std::uint32_t>(box.x0 * kWidth), x1 = static_cast<std::uint32_t>(box.x1 * kWidth);
    const auto y0 = static_cast<std::uint32_t>(box.y0 * kHeight), y1 = static_cast<std::uint32_t>(box.y1 * kHeight);
    double sum = 0;
    std::size_t count = 0;
    for (std::uint32_t y = y0; y <= std::min(y1, kHeight - 1); ++y) {
      for (std::uint32_t x = x0; x <= std::min(x1, kWidth - 1); ++x) {
        const std::size_t at = (std::size_t{y} * kWidth + x) * 4 + static_cast<std::size_t>(std::max(channel, 0));
        sum += channel < 0 ? luminance(x, y) : pixels[at];
        ++count;
      }
    }
    return count > 0 ? sum / static_cast<double>(count) : 0.0;
  }
  double mean() const { return meanOver(ScreenBox{1, 0, 0, 1, 1}); }
  // The brightest pixel over a box, and whether the brightest of the whole picture lies in the box.
  double mostOver(const ScreenBox& box) const {
    const auto x0 = static_cast<std::uint32_t>(box.x0 * kWidth), x1 = static_cast<std::uint32_t>(box.x1 * kWidth);
    const auto y0 = static_cast<std::uint32_t>(box.y0 * kHeight), y1 = static_cast<std::uint32_t>(box.y1 * kHeight);
    double most = 0;
    for (std::uint32_t y = y0; y <= std::min(y1, kHeight - 1); ++y) {
      for (std::uint32_t x = x0; x <= std::min(x1, kWidth - 1); ++x) most = std::max(most, luminance(x, y));
    }
    return most;
  }
  bool brightestIn(const ScreenBox& box) const { return mostOver(box) >= mostOver(ScreenBox{1, 0, 0, 1, 1}); }
};

class RoomScenesTest : public ComputeDeviceTest {
 protected:
  // One lamp group of a shipped painting, developed after `frames` passes of one ray a pixel (its rays drawn from
  // the group's own seeds, moved on by `seeds`).
  Picture traced(const std::string& name, int group, int frames) { return traced(shippedFraming(name), group, frames); }
  Picture traced(const Framing& framing, int group, int frames, std::int32_t seeds = 0) {
    const std::string& name = framing.name;
    PaintingParameters block;
    paintingParameters(block, framing, static_cast<float>(group), namedGroupCount(framing));
    RaysBake bake;
    EXPECT_TRUE(bake.create(&device(), framing.traceFragment.c_str(), RaysSmoothing{})) << said();
    RaysPassSettings settings;
    settings.divisor = 1;
    settings.seedOffset = static_cast<std::int32_t>(lampGroupSeed(group)) + seeds;
    for (int frame = 0; frame < frames; ++frame) {
      EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
        bake.encodeWithoutBinds(FrameEncoder{nullptr, {kWidth, kHeight}, &passes}, settings, kAspect, 1.0 / 60,
                                &block, sizeof block);
      }));
    }
    Picture picture;
    if (bake.developed) picture.pixels = readHalves(*bake.developed);
    EXPECT_EQ(picture.pixels.size(), std::size_t{kWidth} * kHeight * 4) << name;
    return picture;
  }
};

TEST_F(RoomScenesTest, TheCandleBurnsAndLightsTheTableInItsOwnGroupOnly) {
  const Framing framing = shippedFraming("spanishlace");
  const ScreenBox flames = spanishLaceFlameBox(framing, kAspect, 0.0f);
  ASSERT_EQ(flames.ok, 1);
  const Picture candle = traced("spanishlace", 0, 12), dusk = traced("spanishlace", 1, 12);
  ASSERT_FALSE(candle.pixels.empty());
  ASSERT_FALSE(dusk.pixels.empty());
  EXPECT_GT(candle.mostOver(flames), 5.0 * candle.mean()) << "the flame shines out of its group's picture";
  EXPECT_GT(candle.mostOver(flames), 4.0 * dusk.mostOver(flames)) << "no flame burns in the dusk's group";
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(RoomScenesTest, TheHearthBurnsInTheFiresGroupAndTheCopperShowsIt) {
  const Framing framing = shippedFraming("copperkitchen");
  const ScreenBox fire = copperKitchenFlameBox(framing, kAspect, 0.0f);
  ASSERT_EQ(fire.ok, 1);
  const Picture hearth = traced("copperkitchen", 0, 12), dusk = traced("copperkitchen", 1, 12);
  ASSERT_FALSE(hearth.pixels.empty());
  ASSERT_FALSE(dusk.pixels.empty());
  EXPECT_TRUE(hearth.brightestIn(fire)) << "the fire is the brightest part of its group";
  EXPECT_GT(hearth.meanOver(fire), 4.0 * dusk.meanOver(fire)) << "and is out in the dusk's";
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(RoomScenesTest, EachTubeOfTheSignGlowsInItsBandsGroupAndTheDeskLampInItsOwn) {
  const Framing framing = shippedFraming("nightoffice");
  const ScreenBox window = nightOfficeThing1Box(framing, kAspect, 0.0f);
  const ScreenBox lamp = nightOfficeThing11Box(framing, kAspect, 0.0f);
  ASSERT_EQ(window.ok, 1);
  ASSERT_EQ(lamp.ok, 1);
  const Picture sub = traced("nightoffice", 0, 12), desk = traced("nightoffice", 7, 12);
  ASSERT_FALSE(sub.pixels.empty());
  ASSERT_FALSE(desk.pixels.empty());
  EXPECT_GT(sub.meanOver(window, 0), 2.0 * desk.meanOver(window, 0)) << "the sign's red tube lights the blind";
  EXPECT_GT(desk.meanOver(lamp), 2.0 * sub.meanOver(lamp)) << "the desk lamp is lit in its own group";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The sign's light comes in through the blind in its tube's colour: the floor and the desk, warm wood, are far
// redder in the red tube's group than in the violet one's, where the moon's light would leave both alike.
TEST_F(RoomScenesTest, EachTubeOfTheSignThrowsItsOwnColourIntoTheRoom) {
  const ScreenBox room{1, 0.0f, 0.62f, 1.0f, 1.0f};
  const Picture red = traced("nightoffice", 0, 12), violet = traced("nightoffice", 2, 12);
  ASSERT_FALSE(red.pixels.empty());
  ASSERT_FALSE(violet.pixels.empty());
  const double redTint = red.meanOver(room, 0) / std::max(red.meanOver(room, 2), 1e-6);
  const double violetTint = violet.meanOver(room, 0) / std::max(violet.meanOver(room, 2), 1e-6);
  EXPECT_GT(redTint, 3.0 * violetTint) << "each tube's light in its own colour";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The sign's tubes are lit glass, not outlines: seen through the blind, the O in its own band's group glows over
// the whole of its letter's square, slats and all, well above the blind beside the sign (its square's mean is a
// good share of its brightest, where an outline seen between the slats leaves most of the square dark), and in
// the group of another tube it is dark.
TEST_F(RoomScenesTest, ThroughTheBlindALitLetterGlowsOverItsWholeSquare) {
  const Framing framing = shippedFraming("nightoffice");
  // The sign hangs 9 m out at x 0.9; its second letter, the O, stands 0.52 m wide and 0.4 m high.
  const ScreenBox letter = worldScreenBox(framing, {0.64f, 2.09f, -9.0f}, {1.16f, 2.49f, -9.0f}, kAspect, 0.0f);
  const ScreenBox window = nightOfficeThing1Box(framing, kAspect, 0.0f);
  ASSERT_EQ(letter.ok, 1);
  ASSERT_EQ(window.ok, 1);
  const float side = 0.25f * (window.x1 - window.x0);
  const ScreenBox beside{1, window.x0 + 0.05f * side, letter.y0, window.x0 + side, letter.y1};
  const Picture o = traced("nightoffice", 1, 12), l = traced("nightoffice", 4, 12);
  ASSERT_FALSE(o.pixels.empty());
  ASSERT_FALSE(l.pixels.empty());
  EXPECT_GT(o.meanOver(letter), 2.0 * o.meanOver(beside)) << "the lit letter glows out of the blind";
  EXPECT_GT(o.meanOver(letter), 0.28 * o.mostOver(letter)) << "over its whole square, not along an outline";
  EXPECT_GT(o.meanOver(letter), 3.0 * l.meanOver(letter)) << "and only in its own tube's group";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The sign seen through the blind at the pixel size of a 640x360 picture (a longer lens over a smaller picture),
// every tube lit and the seven pictures weighed and toned as the compose pass does: the O reads as a coloured
// letter cut into stripes by the slats, not as a pale wash. Its ring stands well out of the blind inside it, the
// gaps between the slats show the tube far brighter than the slats over it, and the tube keeps its pink (its green
// well below its red), the white-hot core only a thin line along its middle.
TEST_F(RoomScenesTest, ThroughTheBlindTheSignsLettersReadAsColouredTubesCutIntoStripes) {
  Framing framing = shippedFraming("nightoffice");
  framing.look = {0.9f, 2.29f, -9.0f};
  framing.focalLength *= 640.0f / kWidth;
  // The O: a ring of tube 0.52 m wide and 0.4 m high on the sign's plane.
  const ScreenBox o = worldScreenBox(framing, {0.64f, 2.09f, -9.0f}, {1.16f, 2.49f, -9.0f}, kAspect, 0.0f);
  ASSERT_EQ(o.ok, 1);
  Picture shown;
  shown.pixels.assign(std::size_t{kWidth} * kHeight * 4, 0.0f);
  const float exposure = std::exp2(framing.stops) * 0.82f / static_cast<float>(namedGroupCount(framing));
  for (int tube = 0; tube < 7; ++tube) {
    const Picture lit = traced(framing, tube, 8);
    ASSERT_EQ(lit.pixels.size(), shown.pixels.size());
    for (std::size_t i = 0; i < lit.pixels.size(); ++i) shown.pixels[i] += lit.pixels[i] * exposure;
  }
  for (float& value : shown.pixels) {
    value = std::clamp(value * (2.51f * value + 0.03f) / (value * (2.43f * value + 0.59f) + 0.14f), 0.0f, 1.0f);
  }
  const float w = o.x1 - o.x0, h = o.y1 - o.y0;
  // The ring's two sides, each a sixth of the letter's width at its edge, and the letter's inside between them.
  const ScreenBox left{1, o.x0, o.y0 + 0.25f * h, o.x0 + w / 6.0f, o.y1 - 0.25f * h};
  const ScreenBox right{1, o.x1 - w / 6.0f, o.y0 + 0.25f * h, o.x1, o.y1 - 0.25f * h};
  const ScreenBox inside{1, o.x0 + 0.35f * w, o.y0 + 0.3f * h, o.x1 - 0.35f * w, o.y1 - 0.3f * h};
  const double ring = 0.5 * (shown.meanOver(left) + shown.meanOver(right));
  EXPECT_GT(ring, 2.5 * shown.meanOver(inside)) << "the letter's ring stands out of the blind inside it";
  // Down the ring's side, the gaps' rows against the slats' rows: the brightest and the darkest third.
  for (const ScreenBox& side : {left, right}) {
    std::vector<double> rows;
    const auto y0 = static_cast<std::uint32_t>(side.y0 * kHeight), y1 = static_cast<std::uint32_t>(side.y1 * kHeight);
    for (std::uint32_t y = y0; y <= y1; ++y) {
      rows.push_back(shown.mostOver(ScreenBox{1, side.x0, (y + 0.5f) / kHeight, side.x1, (y + 0.5f) / kHeight}));
    }
    std::sort(rows.begin(), rows.end());
    const std::size_t third = std::max<std::size_t>(rows.size() / 3, 1);
    double dark = 0, bright = 0;
    for (std::size_t k = 0; k < third; ++k) dark += rows[k], bright += rows[rows.size() - 1 - k];
    EXPECT_GT(bright, 2.5 * dark) << "the slats cut the tube into stripes";
  }
  const double red = 0.5 * (shown.meanOver(left, 0) + shown.meanOver(right, 0));
  const double green = 0.5 * (shown.meanOver(left, 1) + shown.meanOver(right, 1));
  EXPECT_LT(green, 0.45 * red) << "the tube's light keeps its colour";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The blind beside the sign at the pixel size of a 640x360 picture, in the H's group and in the street's: its slats
// glow evenly with the light behind them, rather than with the light a bounce between two slats finds only now and
// then. Two traces of the same few rays a pixel from other seeds, each weighed and toned as the compose pass shows
// it, differ there by little: the speckled blind left them some 1.2/255 apart on the mean in each (a group's
// picture is a tenth of the picture shown), this one under half that.
TEST_F(RoomScenesTest, TheBlindBesideTheSignIsEvenNotSpeckled) {
  Framing framing = shippedFraming("nightoffice");
  framing.look = {0.0f, 1.65f, -4.42f};
  framing.focalLength *= 640.0f / kWidth;
  // The blind's left part, from the window's left jamb to short of the sign seen through it.
  const ScreenBox blind = worldScreenBox(framing, {-0.25f, 1.4f, -4.42f}, {0.25f, 1.9f, -4.42f}, kAspect, 0.0f);
  ASSERT_EQ(blind.ok, 1);
  const double exposure = std::exp2(framing.stops) * 0.82 / namedGroupCount(framing);
  const auto shown = [&](double light) {
    const double l = light * exposure;
    return std::clamp(l * (2.51 * l + 0.03) / (l * (2.43 * l + 0.59) + 0.14), 0.0, 1.0);
  };
  const auto x0 = static_cast<std::uint32_t>(blind.x0 * kWidth), x1 = static_cast<std::uint32_t>(blind.x1 * kWidth);
  const auto y0 = static_cast<std::uint32_t>(blind.y0 * kHeight), y1 = static_cast<std::uint32_t>(blind.y1 * kHeight);
  for (const int group : {0, namedGroupCount(framing) - 1}) {
    const Picture one = traced(framing, group, 8), other = traced(framing, group, 8, 7919);
    ASSERT_EQ(one.pixels.size(), other.pixels.size());
    double apart = 0;
    int pixels = 0;
    for (std::uint32_t y = y0; y <= std::min(y1, kHeight - 1); ++y) {
      for (std::uint32_t x = x0; x <= std::min(x1, kWidth - 1); ++x, ++pixels) {
        apart += std::abs(shown(one.luminance(x, y)) - shown(other.luminance(x, y)));
      }
    }
    ASSERT_GT(pixels, 0);
    EXPECT_LT(apart / pixels, 0.65 / 255.0) << "group " << group << ": the blind's grain";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(RoomScenesTest, TheCourtBeyondTheDelftDoorwayLiesInSunlight) {
  const Framing framing = shippedFraming("delftroom");
  const ScreenBox door = delftRoomLiveBox(framing, kAspect, 0.0f);
  ASSERT_EQ(door.ok, 1);
  const Picture morning = traced("delftroom", 0, 12);
  ASSERT_FALSE(morning.pixels.empty());
  EXPECT_GT(morning.meanOver(door), 1.5 * morning.mean()) << "the doorway is brighter than the room";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The Delft room's leaded window seen at the pixel size of a 640x360 picture (a longer lens over a smaller picture):
// its leads read as leading, and where two cross the crossing is no darker than the leads running out of it, so it
// never shows as a lone dark speck on the bright glass.
TEST_F(RoomScenesTest, TheDelftWindowsLeadsCrossWithoutLoneDarkSpecks) {
  Framing framing = shippedFraming("delftroom");
  framing.look = {-2.6f, 1.72f, -1.85f};
  framing.focalLength *= 640.0f / kWidth;
  const Picture window = traced(framing, 0, 24);
  ASSERT_FALSE(window.pixels.empty());
  const double brightest = window.mostOver(ScreenBox{1, 0, 0, 1, 1});
  ASSERT_GT(brightest, 0.0);
  // Shown as a screen shows it: the glass's light as white, in the screen's steps of brightness.
  const auto seen = [&](std::uint32_t x, std::uint32_t y) {
    return std::pow(std::min(window.luminance(x, y) / (0.8 * brightest), 1.0), 1.0 / 2.2);
  };
  int glass = 0, leads = 0, specks = 0;
  for (std::uint32_t y = 1; y + 1 < kHeight; ++y) {
    for (std::uint32_t x = 1; x + 1 < kWidth; ++x) {
      const double here = seen(x, y);
      glass += here > 0.8 ? 1 : 0;
      leads += here < 0.4 ? 1 : 0;
      double nearestAbove = 1e9, around = 0;
      for (std::uint32_t v = y - 1; v <= y + 1; ++v) {
        for (std::uint32_t u = x - 1; u <= x + 1; ++u) {
          if (u == x && v == y) continue;
          nearestAbove = std::min(nearestAbove, seen(u, v) - here);
          around = std::max(around, seen(u, v));
        }
      }
      // Counted on the glass: the grain of the dim wall around the window is the smoothing's to clean.
      specks += nearestAbove > 40.0 / 255.0 && around > 0.8 ? 1 : 0;
    }
  }
  const int pixels = static_cast<int>(kWidth * kHeight);
  EXPECT_GT(glass, pixels / 5) << "the window's glass fills much of the picture";
  EXPECT_GT(leads, pixels / 10) << "and its leads read as leading";
  // Hair-thin leads left some thirty here; a few stray pixels of the traced grain may remain.
  EXPECT_LE(specks, 6) << "no crossing of the leads shows as a lone dark speck";
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(RoomScenesTest, TheLacemakersWindowShinesBesideHerCurtain) {
  const Framing framing = shippedFraming("dutchlace");
  const ScreenBox curtain = dutchLaceCurtainBox(framing, kAspect, 0.0f);
  ASSERT_EQ(curtain.ok, 1);
  const Picture day = traced("dutchlace", 0, 12);
  ASSERT_FALSE(day.pixels.empty());
  EXPECT_GT(day.meanOver(curtain), 1.5 * day.mean()) << "the daylight comes in where the curtain hangs";
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(RoomScenesTest, TheVillagesCottonSnowLiesWhiteInTheTreesLights) {
  const Framing framing = shippedFraming("village");
  // A patch of the board's snow between the trunk and the eye, clear of the houses, the pond and the rim's mounds.
  const ScreenBox snow = worldScreenBox(framing, {0.08f, 0.027f, 0.2f}, {0.18f, 0.03f, 0.3f}, kAspect, 0.0f);
  ASSERT_EQ(snow.ok, 1);
  const Picture lights = traced("village", namedGroupCount(framing), 12);
  ASSERT_FALSE(lights.pixels.empty());
  const double red = lights.meanOver(snow, 0), blue = lights.meanOver(snow, 2);
  EXPECT_GT(red, 0.0) << "the tree's lights reach the snow";
  // The tree's lights are warm, so white snow in them keeps a little warmth; beige snow keeps far less blue.
  EXPECT_GT(blue, 0.55 * red) << "a warm white, not beige";
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
