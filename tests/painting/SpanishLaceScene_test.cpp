// The Spanish lace: the fan opening as far as the table and the candle allow, and the top that spins with the
// music, falls over in silence and hops on kicks.
#include "painting/scenes/SpanishLaceScene.h"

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

constexpr float kFrame = 1.0f / 60.0f;

void placeThing(Framing& framing, int i, float x, float y, float z, float width, float depth, float height) {
  FramingThing& t = framing.things[static_cast<std::size_t>(i)];
  t.present = 1, t.shown = 1, t.x = x, t.y = y, t.z = z, t.width = width, t.depth = depth, t.height = height;
}

// A table 1.2 by 0.8 with the fan (0.25 long) near its middle, a candle and the top on it.
Framing table(float candleX = 0.5f) {
  Framing framing;
  framing.eye = {0, 1.4f, 1.6f}, framing.look = {0, 0.8f, 0}, framing.focalLength = 30;
  placeThing(framing, 1, 0, 0, 0, 1.2f, 0.8f, 0.78f);
  placeThing(framing, 2, candleX, 0.78f, 0.0f, 0.06f, 0.06f, 0.3f);
  placeThing(framing, 3, 0, 0.78f, 0, 0.25f, 0.02f, 0.01f);
  placeThing(framing, 8, -0.5f, 0.78f, -0.2f, 0.06f, 0.06f, 0.3f);
  placeThing(framing, 11, 0.3f, 0.78f, 0.2f, 0.13f, 0.13f, 0.15f);
  return framing;
}

TEST(SpanishLaceScene, TheFanOpensOnlyAsFarAsItStaysClear) {
  const WedgeOpening open = spanishLaceWedgeOpening(table());
  EXPECT_GT(open.halfAngle, 0.5f) << "a clear table lets it open wide";
  EXPECT_LE(open.halfAngle, 1.1301f);
  EXPECT_EQ(open.side, 1.0f) << "both sides open alike: the first side";

  Framing crowded = table(0.0f);
  crowded.things[2].z = 0.12f;  // a candle just beside the fan's tip, on its first side
  const WedgeOpening blocked = spanishLaceWedgeOpening(crowded);
  EXPECT_LT(blocked.halfAngle, open.halfAngle + 1e-6f);

  Framing edge = table();
  edge.things[3].x = 0.45f;  // its tip at the table's end: it cannot turn past the edge
  EXPECT_LT(spanishLaceWedgeOpening(edge).halfAngle, open.halfAngle);

  Framing wide = table();
  wide.things[3].depth = 0.46f;  // a fan closed wider than it may open
  const WedgeOpening already = spanishLaceWedgeOpening(wide);
  EXPECT_FLOAT_EQ(already.halfAngle, std::asin(0.46f / 0.5f)) << "it answers its closed half-angle";
  EXPECT_EQ(already.side, 1.0f);
  Framing hidden = table();
  hidden.things[3].shown = 0;
  EXPECT_EQ(spanishLaceWedgeOpening(hidden).side, 1.0f);
}

TEST(SpanishLaceScene, SilenceKeepsTheFanClosedAndAttacksOpenIt) {
  std::array<float, 13> v{};
  const Framing framing = table();
  for (int f = 0; f < 120; ++f) spanishLaceFlameLive(v.data(), 13, std::vector<float>(64, 0.0f), kFrame, framing);
  EXPECT_EQ(v[7], 0.0f);
  for (int f = 0; f < 120; ++f) spanishLaceFlameLive(v.data(), 13, std::vector<float>(64, 0.05f), kFrame, framing);
  for (int f = 0; f < 20; ++f) spanishLaceFlameLive(v.data(), 13, std::vector<float>(64, 0.9f), kFrame, framing);
  EXPECT_GT(v[7], 0.3f) << "an attack opens it";
  EXPECT_GT(v[8], 0.5f);
  EXPECT_EQ(v[9], 1.0f);
}

struct Top {
  std::array<float, 18> t{};
  std::vector<float> hops;
  float time = 0;
  void run(float seconds, float level, bool onsetEachFrame = false) {
    for (float end = time + seconds; time < end - 1e-6f; time += kFrame) {
      const float before = t[6];
      spanishLaceTopStep(t.data(), 18, std::vector<float>(64, level), kFrame, onsetEachFrame);
      if (t[6] > before) hops.push_back(time);
    }
  }
};

TEST(SpanishLaceScene, TheTopFallsOverInSilenceAndHopsBackOnTheMusic) {
  Top top;
  top.run(2.0f, 0.3f);
  EXPECT_EQ(top.t[13], 1.0f);
  EXPECT_NEAR(top.t[3], 0.13f, 1e-5f) << "spinning, it stands up";
  top.run(1.0f, 0.0f);
  EXPECT_NEAR(top.t[14], 1.0f, kFrame);
  EXPECT_GT(top.t[13], 0.9f) << "it spins on for the first second of silence";
  top.run(0.6f, 0.0f);
  EXPECT_NEAR(top.t[13], std::exp(-1.0f), 0.05f) << "then spins down with 0.6 s";
  top.run(4.0f, 0.0f);
  EXPECT_NEAR(top.t[3], 1.45f, 1e-3f) << "and lies over";
  const std::size_t hops = top.hops.size();
  top.run(kFrame, 0.3f);
  EXPECT_EQ(top.hops.size(), hops + 1) << "music back to a fallen top makes it hop at once";
}

TEST(SpanishLaceScene, KicksMakeHopsAtLeastFourSecondsApart) {
  Top top;
  for (int beat = 0; beat < 40; ++beat) {
    top.run(2.0f / 60.0f, 0.9f, true);  // two frames of kicks in a row
    top.run(0.5f - 2.0f / 60.0f, 0.1f);
  }
  ASSERT_GE(top.hops.size(), 2u);
  for (std::size_t i = 1; i < top.hops.size(); ++i) EXPECT_GE(top.hops[i] - top.hops[i - 1], 4.0f - kFrame);
  EXPECT_LE(top.t[4], 0.04f);
  for (int k : {9, 10}) EXPECT_LE(std::abs(top.t[static_cast<std::size_t>(k)]), 0.04f);
}

TEST(SpanishLaceScene, TheTopsBoxTakesInItsShadows) {
  Framing framing = table();
  const ScreenBox lit = spanishLaceTopBox(framing, 1.6f, 0.0f);
  ASSERT_EQ(lit.ok, 1);
  framing.things[8].shown = 0;
  const ScreenBox fixed = spanishLaceTopBox(framing, 1.6f, 0.0f);
  ASSERT_EQ(fixed.ok, 1) << "the fixed light stands in for the second candle";
  framing.things[2].height = framing.things[8].height = 0.01f;
  framing.things[8].shown = 1;
  const ScreenBox low = spanishLaceTopBox(framing, 1.6f, 0.0f);
  EXPECT_LE(low.x1 - low.x0, lit.x1 - lit.x0) << "candles lower than the top cast no shadow box";
  framing.things[11].shown = 0;
  EXPECT_EQ(spanishLaceTopBox(framing, 1.6f, 0.0f).ok, 0);
  EXPECT_EQ(spanishLaceFlameBox(table(), 1.6f, 0.0f).ok, 1);
  EXPECT_EQ(spanishLaceFlameReach(table(), 1.6f, 0.0f).ok, 1);
}

// The shipped room: traced in its row's groups, the candles, the fan and the top on the table's top where the
// scene stands its candlesticks, the flames and the top in view, and room on the table for the fan to open.
TEST(SpanishLaceScene, ItsFramingStandsTheTableThingsWhereTheRoomDrawsThem) {
  const Framing framing = testing::shippedFraming("spanishlace");
  EXPECT_EQ(lampGroupCount(framing), framingRowByName("spanishlace")->groupCount);
  const ThingPlace table = thingPlace(framing, 1);
  for (std::uint32_t on : {2u, 3u, 8u, 11u}) {
    const ThingPlace p = thingPlace(framing, on);
    EXPECT_EQ(p.shown, 1) << on;
    EXPECT_FLOAT_EQ(p.y, table.y + framing.things[1].height) << on << " stands on the table's top";
    EXPECT_LT(std::abs(p.x - table.x), 0.5f * framing.things[1].width) << on;
    EXPECT_LT(std::abs(p.z - table.z), 0.5f * framing.things[1].depth) << on;
  }
  const ScreenBox flames = spanishLaceFlameBox(framing, 16.0f / 9.0f, 0.0f);
  ASSERT_EQ(flames.ok, 1);
  EXPECT_GT(flames.x0, 0.05f);
  EXPECT_LT(flames.x1, 0.95f);
  EXPECT_GT(flames.y0, 0.05f) << "the flames below the picture's top edge";
  const ScreenBox top = spanishLaceTopBox(framing, 16.0f / 9.0f, 0.0f);
  ASSERT_EQ(top.ok, 1);
  EXPECT_GT(top.y1 - top.y0, 0.08f) << "the top is big enough to read";
  EXPECT_GT(top.y0, 0.0f) << "and stands below the picture's top edge";
  const WedgeOpening fan = spanishLaceWedgeOpening(framing);
  EXPECT_GT(fan.halfAngle, 0.6f) << "the fan has room to open";
}

}  // namespace
}  // namespace lum
