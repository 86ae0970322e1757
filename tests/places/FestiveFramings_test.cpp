// The framings of five festive paintings as the build ships them, held against what their scenes and live draws
// take from them: the lamp groups each is traced in and its lit free lamps, the toys standing on the display
// behind the shop's glass, the village's houses inside the train's ring round the tree, the globe on its base on
// the sill before the window, the workshop's windows in its back wall, and the calendar's twenty-four doors on
// the townhouse's front, every one of them on the picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "painting/Framing.h"
#include "painting/LampGroups.h"
#include "painting/ThingPlace.h"
#include "places/vol8/AdventCalendar.h"
#include "places/vol8/SnowGlobe.h"
#include "places/vol8/ToyShopToys.h"
#include "testing/ShippedFraming.h"

namespace lum {
namespace {

using testing::shippedFraming;

constexpr float kAspect = 16.0f / 9.0f;
constexpr float kTrainRing = 0.4457f;  // the rails' radius about the board's middle, metres

int litLamps(const Framing& framing) {
  int lit = 0;
  for (const FramingLamp& lamp : framing.freeLamps) lit += lamp.on == 1 ? 1 : 0;
  return lit;
}

bool onPicture(const Framing& framing, const std::array<float, 3>& world) {
  const SeenPoint seen = seenPoint(framing, world, kAspect);
  return seen.depth > 0 && seen.x > 0 && seen.x < 1 && seen.y > 0 && seen.y < 1;
}

TEST(FestiveFramings, EachIsTracedInItsGroupsWithItsLampsLit) {
  struct Case {
    const char* slug;
    std::vector<std::string> groups;
    int lamps;
  };
  const Case cases[] = {{"toyshop", {"shop", "free"}, 2},     {"village", {"room", "free"}, 3},
                        {"snowglobe", {"night", "free"}, 1},  {"workshop", {"lamplight", "free"}, 2},
                        {"advent", {"moon", "free"}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slug);
    const Framing framing = shippedFraming(c.slug);
    EXPECT_EQ(lampGroupNames(framing), c.groups);
    EXPECT_EQ(litLamps(framing), c.lamps);
    // A lit lamp hangs where the picture sees it, or over the eye, lighting what it sees.
    for (const FramingLamp& lamp : framing.freeLamps) {
      if (lamp.on == 1) {
        EXPECT_TRUE(onPicture(framing, {lamp.x, lamp.y, lamp.z}) || lamp.y > framing.eye[1]);
      }
    }
  }
}

TEST(FestiveFramings, TheToysStandOnTheDisplayBehindTheGlass) {
  const Framing framing = shippedFraming("toyshop");
  const FramingThing& display = framing.things[1];
  ASSERT_EQ(display.present, 1);
  for (int toy = 2; toy <= 11; ++toy) {
    SCOPED_TRACE(framing.thingNames[toy]);
    const FramingThing& t = framing.things[toy];
    ASSERT_EQ(t.present, 1);
    EXPECT_NEAR(t.y, display.y + display.height, 1e-4f) << "stands on the display's top";
    EXPECT_LE(std::abs(t.x - display.x) + 0.5f * t.width, 0.5f * display.width);
    EXPECT_LE(std::abs(t.z - display.z), 0.5f * display.depth);
    EXPECT_TRUE(onPicture(framing, {t.x, t.y + 0.5f * t.height, t.z}));
  }
  EXPECT_EQ(toyshopBox(framing, kAspect, 0.0f).ok, 1);
}

TEST(FestiveFramings, TheVillageStandsInsideTheTrainsRingRoundTheTree) {
  const Framing framing = shippedFraming("village");
  const FramingThing& board = framing.things[2];
  ASSERT_EQ(board.present, 1);
  EXPECT_LT(kTrainRing + 0.03f, 0.5f * board.width) << "the rails lie on the board";
  // The ornaments keep clear of the trunk round this axis, so the tree's trunk stands on it.
  const FramingThing& trunk = framing.things[3];
  EXPECT_NEAR(trunk.x, -0.08381033f, 1e-3f);
  EXPECT_NEAR(trunk.z, 0.20669026f, 1e-3f);
  int houses = 0;
  for (int i = 4; i < 24; ++i) {
    const FramingThing& t = framing.things[i];
    if (t.present != 1 || i == 8) continue;
    SCOPED_TRACE(framing.thingNames[i]);
    const float reach = std::hypot(t.x - board.x, t.z - board.z) + 0.5f * std::hypot(t.width, t.depth);
    EXPECT_LT(reach, kTrainRing - 0.025f) << "clear of the rails";
    EXPECT_NEAR(t.y, board.y, 1e-4f) << "on the snow";
    ++houses;
  }
  EXPECT_GE(houses, 4);
  // The whole ring is on the picture, and so is the tree's trunk.
  for (int k = 0; k < 16; ++k) {
    const float a = static_cast<float>(k) * 0.3926991f;
    EXPECT_TRUE(onPicture(framing, {kTrainRing * std::cos(a), board.y, kTrainRing * std::sin(a)})) << "angle " << a;
  }
  EXPECT_TRUE(onPicture(framing, {trunk.x, 0.2f, trunk.z}));
}

TEST(FestiveFramings, TheGlobeStandsOnItsBaseOnTheSillBeforeTheWindow) {
  const Framing framing = shippedFraming("snowglobe");
  const FramingThing &window = framing.things[1], &sill = framing.things[2], &base = framing.things[3],
                     &globe = framing.things[4], &candle = framing.things[10];
  EXPECT_NEAR(base.y, sill.y + sill.height, 1e-4f);
  EXPECT_NEAR(globe.y, base.y + base.height, 1e-4f);
  EXPECT_NEAR(candle.y, sill.y + sill.height, 1e-4f);
  EXPECT_NEAR(window.y, sill.y + sill.height, 1e-4f) << "the glass rises from the sill";
  EXPECT_LT(window.z, globe.z - 0.5f * globe.height) << "the window is behind the globe";
  EXPECT_GE(window.z, sill.z - 0.5f * sill.depth - 1e-4f) << "and at the back of the sill";
  const ScreenBox box = snowglobeBox(framing, kAspect, 0.0f);
  ASSERT_EQ(box.ok, 1);
  const SeenPoint middle = seenPoint(framing, {globe.x, globe.y + 0.5f * globe.height, globe.z}, kAspect);
  EXPECT_GT(middle.x, box.x0);
  EXPECT_LT(middle.x, box.x1);
  EXPECT_GT(middle.y, box.y0);
  EXPECT_LT(middle.y, box.y1);
}

TEST(FestiveFramings, TheWorkshopsWindowsAreInItsBackWall) {
  const Framing framing = shippedFraming("workshop");
  const FramingThing& room = framing.things[0];
  const float back = room.z + 0.5f * room.depth;
  for (int i = 7; i <= 9; ++i) {
    const FramingThing& w = framing.things[i];
    SCOPED_TRACE(framing.thingNames[i]);
    EXPECT_LE(std::abs(w.z - back), w.depth) << "in the back wall";
    EXPECT_LT(w.y + w.height, room.height) << "under the ceiling";
    EXPECT_TRUE(onPicture(framing, {w.x, w.y + 0.5f * w.height, w.z}));
  }
  for (const FramingLamp& lamp : framing.freeLamps) {
    if (lamp.on != 1) continue;
    EXPECT_GT(lamp.z, back) << "the lanterns hang in the room";
    EXPECT_LT(lamp.y + lamp.radius, room.height);
  }
}

TEST(FestiveFramings, TheCalendarsTwentyFourDoorsAreOnTheFrontAndThePicture) {
  const Framing framing = shippedFraming("advent");
  const FramingThing& house = framing.things[2];
  ASSERT_EQ(house.present, 1);
  const float face = house.z + 0.5f * house.depth;
  EXPECT_GT(framing.eye[2], face) << "the eye stands across the street";
  // The doors' grid as the live draw lays it: six across 84 percent of the width, four up from 0.9 metres to
  // half a metre under the top; each door the middle 70 by 76 percent of its cell.
  const float cellWidth = 0.84f * house.width / 6, cellHeight = (house.height - 1.4f) / 4;
  int doors = 0;
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 6; ++column) {
      const float x0 = house.x - 0.42f * house.width + cellWidth * (column + 0.15f);
      const float y0 = 0.9f + cellHeight * (row + 0.12f);
      const float x1 = x0 + 0.7f * cellWidth, y1 = y0 + 0.76f * cellHeight;
      EXPECT_GT(x0, house.x - 0.5f * house.width);
      EXPECT_LT(x1, house.x + 0.5f * house.width);
      EXPECT_LT(y1, house.height);
      doors += onPicture(framing, {x0, y0, face}) && onPicture(framing, {x1, y1, face}) ? 1 : 0;
    }
  }
  EXPECT_EQ(doors, 24);
  EXPECT_EQ(adventPaintedBox(framing, kAspect, 0.0f).ok, 1);
}

}  // namespace
}  // namespace lum
