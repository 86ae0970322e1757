// Festive paintings' own scenes traced small on the software graphics through their shipped framings, and read
// back where a feature belongs: the calendar's door openings show niches lit warm from within, brighter than the
// plaster between them; the workshop's windows show the green of the northern lights where its wall beside them
// shows none; the window seat's glass lets the garden through and faintly mirrors the lamplit room; and the far
// light of a painting at night is the moon's cool light, where a morning's is warm; the kitchen's pie stands up on
// its stand where the eye can see it, and its range is cream enamel rather than a block of orange.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "painting/Framing.h"
#include "painting/LampGroups.h"
#include "painting/PaintingParameters.h"
#include "painting/ThingPlace.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/ShippedFraming.h"
#include "testing/TempFolder.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 160, kHeight = 90;

struct TraceBlock {
  std::array<float, 32> header{};
  PaintingParameters scene;
};

class FestiveScenesTest : public DeviceTest {
 protected:
  // One pass of `rays` rays a pixel of the painting's trace fragment, as linear light: every light traced, or
  // only those of one lamp group.
  std::vector<float> trace(const char* fragment, const Framing& framing, int rays, int group = -1) {
    TraceBlock block;
    paintingParameters(block.scene, framing, static_cast<float>(group), namedGroupCount(framing));
    block.header[0] = static_cast<float>(kWidth) / kHeight;
    block.header[1] = 1, block.header[2] = 1, block.header[5] = static_cast<float>(rays);
    block.header[6] = kWidth, block.header[7] = kHeight;
    const std::shared_ptr<RenderTarget> film =
        device().createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    std::shared_ptr<Pipeline> pipeline =
        device().createPipeline("fullscreenVertex", fragment, PixelFormat::RGBA16Float, false, false, false, false, 1);
    EXPECT_TRUE(pipeline && film) << fragment << ": " << said();
    if (!pipeline || !film) return {};
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      PassDescription pass;
      pass.label = fragment;
      ColorAttachment colour;
      colour.target = film.get();
      colour.load = LoadAction::Clear;
      colour.readInPlace = 1;
      pass.colorAttachments.push_back(colour);
      std::unique_ptr<PassScope> scope = passes.renderPass(pass);
      ASSERT_TRUE(scope);
      scope->setPipeline(pipeline);
      scope->setUniforms(&block, sizeof block);
      scope->drawFullscreenTriangle();
    }));
    return readHalves(*film);
  }

  // The mean light of the 3 by 3 pixels round a picture point (fractions, y down).
  static std::array<float, 3> around(const std::vector<float>& picture, const SeenPoint& at) {
    const int cx = static_cast<int>(at.x * kWidth), cy = static_cast<int>(at.y * kHeight);
    std::array<float, 3> sum{};
    for (int y = cy - 1; y <= cy + 1; ++y) {
      for (int x = cx - 1; x <= cx + 1; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        for (int c = 0; c < 3; ++c) sum[c] += picture[i + c] / 9.0f;
      }
    }
    return sum;
  }
  static float luminance(const std::array<float, 3>& c) { return 0.2126f * c[0] + 0.7152f * c[1] + 0.0722f * c[2]; }
  static float aspect() { return static_cast<float>(kWidth) / kHeight; }

  // What the far light alone lights: the picture traced with the framing's far light and again with it out, by
  // the same rays and with the open sky's light left out of both, summed over the picture as red, green and blue.
  std::array<double, 3> farLightAlone(const char* fragment, Framing framing) {
    framing.knobs[3][3] = 0;
    const std::vector<float> lit = trace(fragment, framing, 4);
    framing.light[2] = 0;
    const std::vector<float> unlit = trace(fragment, framing, 4);
    std::array<double, 3> sum{};
    if (lit.size() != unlit.size()) return sum;
    for (std::size_t i = 0; i < lit.size(); i += 4) {
      for (std::size_t c = 0; c < 3; ++c) sum[c] += lit[i + c] - unlit[i + c];
    }
    return sum;
  }
};

TEST_F(FestiveScenesTest, TheCalendarsDoorOpeningsShowNichesLitFromWithin) {
  const Framing framing = shippedFraming("advent");
  const std::vector<float> picture = trace("adventTraceFragment", framing, 12);
  ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4);
  const FramingThing& house = framing.things[2];
  const float face = house.z + 0.5f * house.depth;
  const float cellWidth = 0.84f * house.width / 6, cellHeight = (house.height - 1.4f) / 4;
  const float left = house.x - 0.42f * house.width;
  for (const std::array<int, 2> cell : {std::array<int, 2>{1, 0}, {4, 1}, {2, 3}}) {
    SCOPED_TRACE("column " + std::to_string(cell[0]) + ", row " + std::to_string(cell[1]));
    const float y = 0.9f + cellHeight * (static_cast<float>(cell[1]) + 0.6f);
    const float middle = left + cellWidth * (static_cast<float>(cell[0]) + 0.5f);
    const float between = left + cellWidth * static_cast<float>(cell[0] + 1);
    const std::array<float, 3> niche = around(picture, seenPoint(framing, {middle, y, face}, aspect()));
    const std::array<float, 3> plaster = around(picture, seenPoint(framing, {between, y, face}, aspect()));
    EXPECT_GT(luminance(niche), 2.0f * luminance(plaster)) << "the opening is lit from within";
    EXPECT_GT(niche[0], 1.3f * niche[2]) << "and warm";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(FestiveScenesTest, TheWorkshopsWindowsShowTheNorthernLights) {
  const Framing framing = shippedFraming("workshop");
  const std::vector<float> picture = trace("workshopTraceFragment", framing, 8);
  ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4);
  for (int i = 7; i <= 9; ++i) {
    SCOPED_TRACE(framing.thingNames[i]);
    const FramingThing& w = framing.things[i];
    const float y = w.y + 0.72f * w.height;
    const std::array<float, 3> pane = around(picture, seenPoint(framing, {w.x - 0.25f * w.width, y, w.z}, aspect()));
    const std::array<float, 3> wall = around(picture, seenPoint(framing, {w.x + 0.75f * w.width, y, w.z}, aspect()));
    // The glass mirrors a little of the lamplit room over the sky.
    EXPECT_GT(pane[1], 1.3f * pane[0]) << "green above all";
    EXPECT_LT(wall[1], wall[0]) << "where the wall beside it is lamplit, not green";
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(FestiveScenesTest, TheWindowSeatsGlassShowsTheGardenAndFaintlyMirrorsTheLamplitRoom) {
  const Framing framing = shippedFraming("windowseat");
  const std::vector<float> evening = trace("windowSeatTraceFragment", framing, 8, 0);
  const std::vector<float> lamplit = trace("windowSeatTraceFragment", framing, 16, namedGroupCount(framing));
  ASSERT_EQ(evening.size(), std::size_t{kWidth} * kHeight * 4);
  ASSERT_EQ(lamplit.size(), evening.size());
  // The top of the middle pane, where only the evening sky lies beyond it, and the wall by the lamp.
  const FramingThing& window = framing.things[1];
  const SeenPoint pane = seenPoint(
      framing, {window.x, window.y + 0.64f + 0.85f * (window.height - 0.64f), window.z - window.depth}, aspect());
  const SeenPoint wall = seenPoint(framing, {1.3f, 1.8f, -1.8f}, aspect());
  const float garden = luminance(around(evening, pane)), mirrored = luminance(around(lamplit, pane));
  const float room = luminance(around(lamplit, wall));
  EXPECT_GT(garden, 1.5f * luminance(around(evening, wall))) << "the evening comes through the glass";
  // In the lamps' own light the sky beyond is black: what the pane shows there is the room it mirrors.
  EXPECT_GT(mirrored, 5e-4f * room) << "the lamplit room shows in the glass";
  EXPECT_LT(mirrored, 0.1f * room) << "but only faintly";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The kitchen's pie stands up from the sill on its cake stand: from 10 to 18 cm over the sill, higher than a pie
// lying flat on the sill reaches, its golden crust and the red of its cut show against the pale window.
TEST_F(FestiveScenesTest, TheKitchensPieStandsUpOnItsCakeStand) {
  const Framing framing = shippedFraming("kitchen");
  const std::vector<float> picture = trace("kitchenTraceFragment", framing, 8);
  ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4);
  const FramingThing& pie = framing.things[8];
  const ScreenBox upper = thingScreenBox(framing, 8, {-pie.width / 2, 0.1f, -pie.depth / 2}, {pie.width / 2, 0.18f, pie.depth / 2},
                                         aspect(), 0.0f);
  ASSERT_TRUE(upper.ok);
  int crust = 0;
  for (int y = static_cast<int>(upper.y0 * kHeight); y <= static_cast<int>(upper.y1 * kHeight); ++y) {
    for (int x = static_cast<int>(upper.x0 * kWidth); x <= static_cast<int>(upper.x1 * kWidth); ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
      crust += picture[i] > 1.6f * picture[i + 2] ? 1 : 0;
    }
  }
  EXPECT_GE(crust, 3) << "the pie is seen above the sill";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Through the kitchen's window lies a farm, not a grey haze: its red barn shows red in the right-hand panes, and the
// view holds dark things (the fence, the ground, the trees) against the bright rain sky.
TEST_F(FestiveScenesTest, TheKitchensWindowLooksOutOnAFarm) {
  const Framing framing = shippedFraming("kitchen");
  const std::vector<float> picture = trace("kitchenTraceFragment", framing, 8);
  ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4);
  const auto count = [&](const ScreenBox& box, const auto& counted) {
    int n = 0;
    for (int y = static_cast<int>(box.y0 * kHeight); y <= static_cast<int>(box.y1 * kHeight); ++y) {
      for (int x = static_cast<int>(box.x0 * kWidth); x <= static_cast<int>(box.x1 * kWidth); ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
        n += counted(picture[i], picture[i + 1], picture[i + 2]) ? 1 : 0;
      }
    }
    return n;
  };
  const ScreenBox barn = worldScreenBox(framing, {-18.3f, -0.4f, -73.0f}, {-7.3f, 5.1f, -73.0f}, aspect(), 0.0f);
  ASSERT_TRUE(barn.ok);
  EXPECT_GE(count(barn, [](float r, float g, float b) { return r > 1.25f * g && r > 1.25f * b; }), 4) << "the red barn";
  // The glass's lower panes, under the window's middle bar and over its sill.
  const FramingThing& window = framing.things[1];
  const ScreenBox lower = thingScreenBox(framing, 1, {-0.4f * window.width, 0.15f * window.height, 0.0f},
                                         {0.4f * window.width, 0.45f * window.height, 0.0f}, aspect(), 0.0f);
  ASSERT_TRUE(lower.ok);
  float brightest = 0;
  for (int y = static_cast<int>(lower.y0 * kHeight); y <= static_cast<int>(lower.y1 * kHeight); ++y) {
    for (int x = static_cast<int>(lower.x0 * kWidth); x <= static_cast<int>(lower.x1 * kWidth); ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4;
      brightest = std::max(brightest, luminance({picture[i], picture[i + 1], picture[i + 2]}));
    }
  }
  ASSERT_GT(brightest, 0.0f);
  const int dark = count(lower, [&](float r, float g, float b) { return luminance({r, g, b}) < 0.4f * brightest; });
  EXPECT_GE(dark, 8) << "the farm's things stand dark against the sky";
  EXPECT_TRUE(refusals().empty()) << said();
}

// The kitchen's range is cream enamel in a cast-iron frame, not a block of orange: its oven door's enamel is
// plainly less saturated than the pumpkins' orange on the table, and both the door and the body beside it darken
// towards the floor.
TEST_F(FestiveScenesTest, TheKitchensRangeIsCreamEnamelDarkerTowardsTheFloor) {
  const Framing framing = shippedFraming("kitchen");
  const std::vector<float> picture = trace("kitchenTraceFragment", framing, 16);
  ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4);
  const FramingThing& range = framing.things[3];
  const float front = range.z + range.depth / 2 + 0.001f, door = range.x - 0.1f - 0.23f;
  const auto at = [&](float x, float y, float z) { return around(picture, seenPoint(framing, {x, y, z}, aspect())); };
  const auto saturation = [](const std::array<float, 3>& c) {
    const float most = std::max({c[0], c[1], c[2]}), least = std::min({c[0], c[1], c[2]});
    return most > 0.0f ? (most - least) / most : 0.0f;
  };
  const std::array<float, 3> doorHigh = at(door, 0.62f, front), doorLow = at(door, 0.28f, front);
  const std::array<float, 3> bodyHigh = at(range.x + 0.42f, 0.68f, front), bodyLow = at(range.x + 0.42f, 0.2f, front);
  const std::array<float, 3> pumpkin = at(-0.75f, 0.86f, -1.1f);
  EXPECT_LT(saturation(doorHigh), 0.8f * saturation(pumpkin)) << "the door's enamel is orange";
  EXPECT_LT(luminance(doorLow), luminance(doorHigh)) << "the door lit as brightly at its foot";
  EXPECT_LT(luminance(bodyLow), luminance(bodyHigh)) << "the body lit as brightly at its foot";
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(FestiveScenesTest, TheFarLightIsTheMoonsCoolLightAtNightAndWarmByDay) {
  struct Case {
    const char* painting;
    const char* fragment;
    bool night;
  };
  for (const Case& c : {Case{"windowseat", "windowSeatTraceFragment", true}, Case{"cabin", "cabinTraceFragment", true},
                        Case{"kitchen", "kitchenTraceFragment", false}}) {
    SCOPED_TRACE(c.painting);
    const std::array<double, 3> light = farLightAlone(c.fragment, shippedFraming(c.painting));
    ASSERT_GT(light[1], 0.0) << "the far light lights the scene";
    if (c.night) {
      EXPECT_GT(light[2], 1.3 * light[0]) << "moonlit snow is blue";
    } else {
      EXPECT_GT(light[0], light[2]) << "a morning's light is warm";
    }
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
