// The Delft room: the doorway found in the room's wall, the springs that follow the music and rest in silence,
// and the boxes of its moving things.
#include "painting/scenes/DelftRoomScene.h"

#include <gtest/gtest.h>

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

// Marks thing `index` present and shown, with its centre at `at` and its size in the order width,
// depth, height.
void placeThing(Framing& framing, int index, std::array<float, 3> at, std::array<float, 3> size) {
  FramingThing& t = framing.things[static_cast<std::size_t>(index)];
  t.present = 1, t.shown = 1;
  t.x = at[0], t.y = at[1], t.z = at[2], t.width = size[0], t.depth = size[1], t.height = size[2];
}

// A room 5 wide and 4 deep, its doorway in the left wall, seen from inside near its front.
Framing room(float doorWidth = 1.0f, float doorAlong = -1.0f, float doorHeight = 2.0f) {
  // Thing 0 is the room, 5 × 4 × 3 and centred at the origin, so its left wall is x = −2.5 and its
  // back wall is z = −2. Thing 1 is the doorway on that left wall at z `doorAlong`, and thing 10
  // hangs just in front of the back wall.
  Framing framing;
  framing.eye = {1.5f, 1.5f, 1.8f}, framing.look = {-2.5f, 1.0f, -1.0f}, framing.focalLength = 24;
  placeThing(framing, 0, {0, 0, 0}, {5, 4, 3});
  placeThing(framing, 1, {-2.5f, 0.0f, doorAlong}, {doorWidth, 0.1f, doorHeight});
  placeThing(framing, 9, {0, 0.8f, -1.0f}, {0.44f, 0.3f, 0.03f});
  placeThing(framing, 10, {0, 1.4f, -1.98f}, {1.0f, 0.04f, 0.8f});
  return framing;
}

TEST(DelftRoomScene, TheDoorwayIsKeptWithinItsWall) {
  struct Case {
    const char* what;
    float width, along, height;
    float madeWidth, madeAlong, madeHeight;
  };
  const Case cases[] = {
      {"as placed", 1.0f, -1.0f, 2.0f, 1.0f, -1.0f, 2.0f},
      {"wider than the room is deep: narrowed to the depth less 0.2", 6.0f, 0.0f, 2.0f, 3.8f, 0.0f, 2.0f},
      {"narrower than 0.3: widened", 0.1f, 0.0f, 2.0f, 0.3f, 0.0f, 2.0f},
      {"beyond the wall's far end: slid back 0.1 from the corner", 1.0f, -9.0f, 2.0f, 1.0f, -1.4f, 2.0f},
      {"beyond its near end", 1.0f, 9.0f, 2.0f, 1.0f, 1.4f, 2.0f},
      {"taller than the room allows", 1.0f, 0.0f, 5.0f, 1.0f, 0.0f, 2.75f},
      {"lower than 0.3", 1.0f, 0.0f, 0.1f, 1.0f, 0.0f, 0.3f},
  };
  for (const Case& c : cases) {
    const DelftDoorway d = delftRoomLayout(room(c.width, c.along, c.height));
    EXPECT_FLOAT_EQ(d.width, c.madeWidth) << c.what;
    EXPECT_FLOAT_EQ(d.along, c.madeAlong) << c.what;
    EXPECT_FLOAT_EQ(d.height, c.madeHeight) << c.what;
    EXPECT_FLOAT_EQ(d.wallX, -2.5f) << c.what;
    EXPECT_FLOAT_EQ(d.sill, 0.15f) << c.what << ": a doorway on the floor has its sill";
    EXPECT_TRUE(d.usable) << c.what;
  }
}

TEST(DelftRoomScene, TheLiveThingsAreBoxedOnlyWhereTheRoomAndDoorwayShow) {
  Framing framing = room();
  const ScreenBox box = delftRoomLiveBox(framing, 1.6f, 0.01f);
  ASSERT_EQ(box.ok, 1);
  EXPECT_LT(box.x1 - box.x0, 0.6f);
  const ScreenBox reach = delftRoomLiveReach(framing, 1.6f, 0.01f);
  EXPECT_EQ((std::array<float, 4>{reach.x0, reach.y0, reach.x1, reach.y1}), (std::array<float, 4>{0, 0, 1, 1}));
  EXPECT_EQ(delftRoomThing9Box(framing, 1.6f, 0.01f).ok, 1);
  EXPECT_EQ(delftRoomPaintedBox(framing, 1.6f, 0.0f).ok, 1);
  EXPECT_NEAR(delftRoomPaintedAspect(framing), (1.0f - 2 * 0.0984f) / (0.8f - 2 * 0.0984f), 1e-5f);

  framing.things[1].shown = 0;
  EXPECT_EQ(delftRoomLiveBox(framing, 1.6f, 0.01f).ok, 0) << "no doorway, no springs";
  EXPECT_EQ(delftRoomLiveReach(framing, 1.6f, 0.01f).ok, 1) << "the room still reaches the whole picture";
  framing.things[0].shown = 0;
  EXPECT_EQ(delftRoomLiveBox(framing, 1.6f, 0.01f).ok, 0);
  EXPECT_EQ(delftRoomLiveReach(framing, 1.6f, 0.01f).ok, 0);
}

// Holds fourteen spring values, driven by 96 bands all set to one level.
struct Springs {
  std::array<float, 14> v{};
  void run(float level, float seconds, float dt = 1.0f / 60.0f) {
    const std::vector<float> bands(96, level);
    for (float t = 0; t < seconds; t += dt) delftRoomLive(v.data(), 14, bands, dt, Framing{});
  }
};

// With bands at 0.6, springs 0 to 3 rise past 0.5 and v[11] holds the peak. Twenty silent seconds
// must then snap values 0 to 10 to exactly 0, leaving no lingering tail.
TEST(DelftRoomScene, SpringsFollowTheMusicAndRestExactlyAtZeroInSilence) {
  Springs s;
  s.run(0.6f, 4.0f);
  for (int k = 0; k < 4; ++k) EXPECT_GT(s.v[k], 0.5f) << "spring " << k << " follows the music up";
  EXPECT_NEAR(s.v[11], 0.6f, 1e-5f) << "the peak of the whole music";
  s.run(0.0f, 20.0f);
  for (int k = 0; k < 11; ++k) EXPECT_EQ(s.v[k], 0.0f) << "value " << k << " rests at exactly 0";

  // A one-second step equals a thirtieth-of-a-second step, so steps are capped at a thirtieth.
  Springs once, longStep;
  once.run(0.6f, 1.0f / 30.0f, 1.0f / 30.0f);
  longStep.run(0.6f, 1.0f, 1.0f);
  EXPECT_EQ(once.v, longStep.v) << "a step of a second is taken as a thirtieth";

  // With dt 0, the NaN values become 0 while the finite v[0] is kept, so a zero step cleans
  // without moving anything.
  Springs cleaned;
  cleaned.v.fill(NAN);
  cleaned.v[0] = 0.4f;
  delftRoomLive(cleaned.v.data(), 14, std::vector<float>(96, 0.6f), 0.0f, Framing{});
  for (int k = 1; k < 14; ++k) EXPECT_EQ(cleaned.v[k], 0.0f) << "a step of 0 only cleans";
  EXPECT_EQ(cleaned.v[0], 0.4f);

  // Thirteen values, one short of fourteen, must leave the state untouched even with full bands.
  std::array<float, 14> few{};
  few[0] = 0.3f;
  delftRoomLive(few.data(), 13, std::vector<float>(96, 1.0f), 0.1f, Framing{});
  EXPECT_EQ(few[0], 0.3f) << "fewer than fourteen values: nothing moves";
}

// The shipped room: traced in its row's groups, its doorway usable in the room's left wall and seen at the left
// of the picture, the book on the table and the picture hung flat on the back wall, all in view.
TEST(DelftRoomScene, ItsFramingPutsTheDoorwayBookAndPictureWhereTheRoomDrawsThem) {
  const Framing framing = testing::shippedFraming("delftroom");
  EXPECT_EQ(lampGroupCount(framing), framingRowByName("delftroom")->groupCount);
  const DelftDoorway door = delftRoomLayout(framing);
  ASSERT_TRUE(door.usable);
  // The wall is the room's left face: its centre x less half its width.
  EXPECT_FLOAT_EQ(door.wallX, framing.things[0].x - 0.5f * framing.things[0].width);
  EXPECT_FLOAT_EQ(door.along, framing.things[1].z) << "the doorway stands where it is placed, not slid";
  EXPECT_FLOAT_EQ(door.height, framing.things[1].height);
  const ScreenBox jug = delftRoomLiveBox(framing, 16.0f / 9.0f, 0.0f);
  ASSERT_EQ(jug.ok, 1);
  EXPECT_LT(0.5f * (jug.x0 + jug.x1), 0.5f) << "the doorway is on the left";
  EXPECT_EQ(delftRoomThing9Box(framing, 16.0f / 9.0f, 0.0f).ok, 1);
  const ThingPlace book = thingPlace(framing, 9), table = thingPlace(framing, 2);
  // thingPlace's y for the book must equal the table's y plus the table's height.
  EXPECT_FLOAT_EQ(book.y, table.y + framing.things[2].height) << "the book lies on the table";
  const ScreenBox picture = delftRoomPaintedBox(framing, 16.0f / 9.0f, 0.0f);
  ASSERT_EQ(picture.ok, 1);
  EXPECT_GT(picture.x0, 0.0f);
  EXPECT_LT(picture.x1, 1.0f);
  // The back wall is the room's z less half its depth, and the picture's back face must lie within
  // 0.01 of it.
  const float backWall = framing.things[0].z - 0.5f * framing.things[0].depth;
  EXPECT_NEAR(framing.things[10].z - 0.5f * framing.things[10].depth, backWall, 0.01f) << "hung on the back wall";
}

}  // namespace
}  // namespace lum
