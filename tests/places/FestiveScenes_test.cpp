// The modelled festive scenes' framings as the build ships them, read against their rows and against what the
// scenes model from them: each lights as many lamp groups as its framing row weighs, its live rows' boxes hold
// the things drawn live over the scene, and the lamps and things stand where the modelled scene needs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "painting/Framing.h"
#include "painting/LampGroups.h"
#include "painting/PaintingRows.h"
#include "painting/ThingPlace.h"
#include "places/vol8/BayWindow.h"
#include "places/vol8/BayWindowEffects.h"
#include "places/vol8/CabinEffect.h"
#include "places/vol8/KitchenEffect.h"
#include "places/vol8/KitchenRows.h"
#include "places/vol8/WindowSeat.h"
#include "places/vol8/WindowSeatEffect.h"
#include "testing/ShippedFraming.h"

namespace lum {
namespace {

using testing::shippedFraming;

constexpr float kAspect = 16.0f / 9.0f, kPad = 0.0f;

// The screen box of thing i's whole box, its size taken from the framing.
ScreenBox wholeThing(const Framing& framing, std::uint32_t i) {
  const FramingThing& t = framing.things[i];
  return thingScreenBox(framing, i, {-t.width / 2, 0, -t.depth / 2}, {t.width / 2, t.height, t.depth / 2}, kAspect, kPad);
}

bool holds(const ScreenBox& outer, const ScreenBox& inner) {
  constexpr float slack = 1e-4f;
  return outer.ok && inner.ok && outer.x0 <= inner.x0 + slack && outer.y0 <= inner.y0 + slack &&
         outer.x1 >= inner.x1 - slack && outer.y1 >= inner.y1 - slack;
}

struct SceneCase {
  const char* slug;
  std::function<PaintingDescription()> describe;
  int litLamps;
};

TEST(FestiveScenes, EachFramingLightsTheGroupsItsRowWeighsWithItsLampsLit) {
  const SceneCase cases[] = {{"baytree", bayTreeDescription, 3},
                             {"bayarizona", bayArizonaDescription, 3},
                             {"cabin", cabinDescription, 2},
                             {"kitchen", kitchenDescription, 2},
                             {"windowseat", windowSeatDescription, 2}};
  for (const SceneCase& c : cases) {
    SCOPED_TRACE(c.slug);
    const Framing framing = shippedFraming(c.slug);
    const PaintingDescription description = c.describe();
    ASSERT_NE(description.framingRow, nullptr);
    EXPECT_EQ(lampGroupCount(framing), description.framingRow->groupCount) << "the far light's group and the lamps'";
    int lit = 0;
    for (const FramingLamp& lamp : framing.freeLamps) lit += lamp.on;
    EXPECT_EQ(lit, c.litLamps);
  }
}

// The bay paintings draw the tree's lights live over the whole tree: the row's box must hold it, and the lamps
// that stand for the tree's light hang just outside its tiers, near enough to read as its glow.
TEST(FestiveScenes, TheBayBoxHoldsTheTreeWhoseLampsHangAtItsTiers) {
  for (const char* slug : {"baytree", "bayarizona"}) {
    SCOPED_TRACE(slug);
    const Framing framing = shippedFraming(slug);
    const ScreenBox bay = bayBox(framing, kAspect, kPad);
    EXPECT_TRUE(holds(bay, wholeThing(framing, 3))) << "the tree lies wholly inside the live box";
    const FramingThing& windows = framing.things[1];
    const ScreenBox glazing = thingScreenBox(framing, 1, {-windows.width / 2, 0.66f, -windows.depth},
                                             {windows.width / 2, 2.14f, 0.0f}, kAspect, kPad);
    EXPECT_TRUE(holds(bay, glazing)) << "and so do the bay's panes, where the snow falls beyond";
    const FramingThing& tree = framing.things[3];
    for (const FramingLamp& lamp : framing.freeLamps) {
      if (!lamp.on) continue;
      const float fromAxis = std::hypot(lamp.x - tree.x, lamp.z - tree.z);
      const float up = std::clamp((lamp.y - 0.18f) / (tree.height - 0.18f), 0.0f, 1.0f);
      const float tiers = 0.72f * (1 - up);
      EXPECT_GT(fromAxis, tiers + lamp.radius) << "a lamp inside the needles would light nothing";
      EXPECT_LT(fromAxis, tiers + 0.6f) << "a lamp far from the tree is not its light";
      EXPECT_LT(lamp.y, tree.height);
    }
  }
}

// The cabin's lamps light the snow only through its windows: they stand inside its walls, and its front (where
// the windows are drawn) faces the eye.
TEST(FestiveScenes, TheCabinsLampsStandInsideItsWallsBehindTheWindowsTheEyeSees) {
  const Framing framing = shippedFraming("cabin");
  const FramingThing& cabin = framing.things[0];
  for (const FramingLamp& lamp : framing.freeLamps) {
    if (!lamp.on) continue;
    EXPECT_LT(std::abs(lamp.x - cabin.x), cabin.width / 2 - 0.3f - lamp.radius);
    EXPECT_LT(std::abs(lamp.z - cabin.z), cabin.depth / 2 - 0.3f - lamp.radius);
    EXPECT_NEAR(lamp.y, 1.6f, 0.5f) << "at the windows' height";
  }
  EXPECT_GT(framing.eye[2], cabin.z + cabin.depth / 2) << "the eye stands before the cabin's front";
  const ScreenBox front = thingScreenBox(framing, 0, {-1.85f, 1.1f, cabin.depth / 2}, {1.85f, 2.1f, cabin.depth / 2},
                                         kAspect, kPad);
  ASSERT_TRUE(front.ok);
  EXPECT_GT(front.x0, 0.0f) << "both windows are on the picture";
  EXPECT_LT(front.x1, 1.0f);
}

// The kitchen's pie cools on the sill standing high enough to be seen, the rain's box holds the window, and the
// oven's lamp stands before its door.
TEST(FestiveScenes, TheKitchensPieStandsOnTheSillAndItsOvenLampBeforeTheDoor) {
  const Framing framing = shippedFraming("kitchen");
  const FramingThing &sill = framing.things[2], &pie = framing.things[8], &oven = framing.things[3];
  EXPECT_NEAR(pie.y, sill.y + sill.height, 1e-4f);
  EXPECT_LE(std::abs(pie.x - sill.x) + pie.width / 2, sill.width / 2);
  EXPECT_LE(std::abs(pie.z - sill.z) + pie.depth / 2, sill.depth / 2);
  EXPECT_TRUE(holds(kitchenRainBox(framing, kAspect, kPad), wholeThing(framing, 1)));
  // Seen nearly edge on from across the room, the pie reads only if it stands up from the sill: at 640 by 360 it
  // is more than 16 pixels high.
  const ScreenBox standing = wholeThing(framing, 8);
  ASSERT_TRUE(standing.ok);
  EXPECT_GT((standing.y1 - standing.y0) * 360.0f, 16.0f);
  const FramingLamp& lamp = framing.freeLamps[0];
  ASSERT_TRUE(lamp.on);
  EXPECT_GT(lamp.z - lamp.radius, oven.z + oven.depth / 2) << "in front of the door, not inside the oven";
  EXPECT_LT(std::abs(lamp.x - oven.x), oven.width / 2);
  EXPECT_LT(lamp.y, oven.height);
}

// The window seat's still picture must hold what its sleeping row leaves on screen: the rest box covers the
// window and the cat, the cat lies on the cushion, the feeder stands beyond the glass and is seen through it, and
// the floor lamp stands in the picture.
TEST(FestiveScenes, TheWindowSeatsRestBoxHoldsTheWindowTheCatAndTheFeederBeyond) {
  const Framing framing = shippedFraming("windowseat");
  const FramingThing &window = framing.things[1], &cushion = framing.things[2], &cat = framing.things[4],
                     &feeder = framing.things[6];
  EXPECT_NEAR(cat.y, cushion.y + cushion.height, 1e-4f);
  EXPECT_LT(feeder.z, window.z - window.depth - 0.5f);
  const ScreenBox rest = windowSeatRestBox(framing, kAspect, kPad);
  EXPECT_TRUE(holds(rest, windowSeatBox(framing, kAspect, kPad)));
  const ScreenBox tray = thingScreenBox(framing, 6, {-feeder.width / 2, feeder.height / 2, -feeder.depth / 2},
                                        {feeder.width / 2, feeder.height, feeder.depth / 2}, kAspect, kPad);
  const ScreenBox glass = thingScreenBox(framing, 1, {-window.width / 2, 0.64f, -window.depth},
                                         {window.width / 2, window.height, -window.depth}, kAspect, kPad);
  EXPECT_TRUE(holds(glass, tray)) << "the feeder's tray and top are seen through the panes";
  const FramingLamp& lamp = framing.freeLamps[0];
  const FramingThing& stand = framing.things[8];
  EXPECT_NEAR(lamp.x, stand.x, 1e-4f);
  EXPECT_NEAR(lamp.z, stand.z, 1e-4f);
  EXPECT_GT(lamp.y, stand.height - 0.2f) << "the bulb sits in the floor lamp's shade";
  // The lamp stands inside the picture's right edge, its pole from the floor to the shade and the whole shade with
  // its top (a lamp cut by the edge lights a wall the eye sees with no lamp to account for it).
  const ScreenBox pole = thingScreenBox(framing, 8, {-0.03f, 0.0f, -0.03f}, {0.03f, stand.height, 0.03f}, kAspect, kPad);
  ASSERT_TRUE(pole.ok);
  EXPECT_LT(pole.x1, 0.99f);
  const ScreenBox shade = thingScreenBox(framing, 8, {-0.2f, stand.height - 0.1f, -0.2f}, {0.2f, stand.height + 0.2f, 0.2f},
                                         kAspect, kPad);
  ASSERT_TRUE(shade.ok);
  EXPECT_GT(shade.y0, 0.01f);
  EXPECT_LT(shade.x1, 0.97f) << "the shade's rim stays clear of the right edge";
}

}  // namespace
}  // namespace lum
