// The lacemaker's room: the bobbins' swing in music and in silence, the curtain's pleated mesh and its wind and
// gusts, and the boxes of the three moving things.
#include "painting/scenes/DutchLaceScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "cloth/ClothRecords.h"
#include "painting/Framing.h"
#include "testing/ShippedFraming.h"
#include "painting/ThingPlace.h"
#include "painting/PaintingRows.h"
#include "painting/LampGroups.h"

namespace lum {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

void placeThing(Framing& framing, int index, float x, float y, float z, float width, float depth, float height) {
  FramingThing& t = framing.things[static_cast<std::size_t>(index)];
  t.present = 1, t.shown = 1;
  t.x = x, t.y = y, t.z = z, t.width = width, t.depth = depth, t.height = height;
}

// The curtain at the left, the picture on the back wall and the pillow of bobbins in front, all in sight.
Framing room() {
  // Thing 6 is the curtain at x −1.2, thing 7 the picture near the back at z −2.0, and thing 8 the
  // pillow at the origin, sized 0.4 × 0.24 × 0.32.
  Framing framing;
  framing.eye = {0, 1.5f, 3}, framing.look = {0, 1.2f, 0}, framing.focalLength = 28;
  placeThing(framing, 6, -1.2f, 0.6f, -1.5f, 0.9f, 0.05f, 1.5f);
  placeThing(framing, 7, 0.2f, 1.3f, -2.0f, 0.9f, 0.04f, 0.7f);
  placeThing(framing, 8, 0.0f, 0.8f, 0.0f, 0.4f, 0.24f, 0.32f);
  return framing;
}

// The values hold sixteen points as (x, y) pairs; this returns point k's distance from rest.
float radius(const std::array<float, 32>& v, int k) { return std::hypot(v[2 * k], v[2 * k + 1]); }

// Runs dutchLaceLive once per frame while t < seconds, so seconds 0 runs no step. The count lets a
// test pass fewer values than the array holds.
void swing(std::array<float, 32>& values, const std::vector<float>& bands, float seconds, std::uint32_t count = 32) {
  const Framing framing = room();
  for (float t = 0; t < seconds; t += kFrame) dutchLaceLive(values.data(), count, bands, kFrame, framing);
}

// One frame from rest moves point 0 only along +y and point 1 only along −y. Two loud seconds
// bring every point to radius 0.05, then 1.8 silent seconds shrink it by e (0.05 to about 0.0184),
// and twelve more seconds reach exactly zero.
TEST(DutchLaceScene, BobbinsCircleWithTheirBandsAndComeToRestInSilence) {
  std::array<float, 32> values{};
  swing(values, std::vector<float>(192, 1.0f), kFrame);
  // From rest the first music starts each point on its second axis, pairs starting opposite ways.
  EXPECT_EQ(values[0], 0.0f);
  EXPECT_GT(values[1], 0.0f);
  EXPECT_EQ(values[2], 0.0f);
  EXPECT_LT(values[3], 0.0f);
  swing(values, std::vector<float>(192, 1.0f), 2.0f);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(radius(values, k), 0.05f, 1e-3f) << "point " << k;
  const float before = radius(values, 5);
  swing(values, std::vector<float>(192, 0.0f), 1.8f);
  EXPECT_NEAR(radius(values, 5), before * std::exp(-1.0f), 2e-3f) << "silence shrinks it with 1.8 s";
  swing(values, std::vector<float>(192, 0.0f), 12.0f);
  for (float v : values) EXPECT_EQ(v, 0.0f) << "below 0.00004 a point rests at exactly (0, 0)";
}

// The 192 bands fall into eighths of 24, each eighth driving one pair of points. Bands 72 to 95
// are eighth 3, so only points 6 and 7 move, and every other point must keep radius exactly 0.
TEST(DutchLaceScene, EachPairOfPointsFollowsItsEighthOfTheBands) {
  struct Case {
    int firstBand, lastBand;
    std::array<int, 2> moving;
  };
  for (const Case& c : {Case{0, 24, {0, 1}}, Case{168, 192, {14, 15}}, Case{72, 96, {6, 7}}}) {
    std::vector<float> bands(192, 0.0f);
    std::fill(bands.begin() + c.firstBand, bands.begin() + c.lastBand, 1.0f);
    std::array<float, 32> values{};
    swing(values, bands, 0.5f);
    for (int k = 0; k < 16; ++k) {
      const bool moves = k == c.moving[0] || k == c.moving[1];
      EXPECT_EQ(radius(values, k) > 0.0f, moves) << "bands " << c.firstBand << ", point " << k;
    }
  }
}

// Count 31 is odd, so values[30] is zeroed and values[31] lies past the count. Next, NaN values
// with a start of 9 and three bands of NaN, infinity and −3 must all come out finite, with point 0
// inside radius 0.05.
TEST(DutchLaceScene, TheSwingTakesWhatItIsGivenCleanly) {
  std::array<float, 32> values{};
  values.fill(0.02f);
  swing(values, std::vector<float>(192, 1.0f), kFrame, 31);
  EXPECT_EQ(values[30], 0.0f) << "an odd count leaves its last value 0";
  EXPECT_EQ(values[31], 0.02f) << "past the count nothing is touched";

  values.fill(NAN);
  values[0] = 9.0f;
  swing(values, {NAN, INFINITY, -3.0f}, kFrame);
  EXPECT_LE(radius(values, 0), 0.05f + 1e-6f) << "a kept offset is held within its circle";
  for (float v : values) EXPECT_TRUE(std::isfinite(v));

  dutchLaceLive(nullptr, 32, {}, kFrame, room());  // nothing to write into: nothing happens
  // Point 0 starts at (0, 0.03). The zero-second swing runs no step, so only the NaN step could
  // move it.
  std::array<float, 32> still{};
  still[1] = 0.03f;
  swing(still, std::vector<float>(192, 1.0f), 0.0f);
  dutchLaceLive(still.data(), 32, std::vector<float>(192, 1.0f), NAN, room());
  EXPECT_EQ(still[1], 0.03f) << "a step that is not a number moves nothing";
}

// Rows number height / 0.03 rounded, plus 1, so height 1.5 gives 51 rows. Columns sit 0.015 apart
// along a pleated line whose length is capped at 1.8 times the width, and the first row is pinned.
// The second case shows the minimums: width 0.02 becomes 0.05 and height 0.05 becomes 0.1.
TEST(DutchLaceScene, TheCurtainHangsInPleatsFromItsPinnedTopRow) {
  struct Case {
    float width, height, depth, madeWidth, madeHeight;
  };
  for (const Case& c : {Case{0.9f, 1.5f, 0.05f, 0.9f, 1.5f}, Case{0.02f, 0.05f, 0.05f, 0.05f, 0.1f},
                        Case{0.6f, 0.9f, 0.6f, 0.6f, 0.9f}}) {
    ClothMesh mesh;
    pleatedCurtain(mesh, c.width, c.height, c.depth);
    ASSERT_GE(mesh.columns, 2u);
    EXPECT_EQ(mesh.rows, static_cast<std::uint32_t>(std::lround(c.madeHeight / 0.03f) + 1));
    EXPECT_LE(static_cast<float>(mesh.columns - 1) * 0.015f, 1.8f * c.madeWidth + 0.0075f)
        << "its length across never passes 1.8 times its width, however deep its pleats";
    EXPECT_FLOAT_EQ(mesh.compliance, 0.2f);
    ASSERT_EQ(mesh.pinned.size(), mesh.columns);
    for (std::uint32_t i = 0; i < mesh.columns; ++i) {
      EXPECT_EQ(mesh.pinned[i], i);
      EXPECT_FLOAT_EQ(mesh.particles[3 * i + 1], c.madeHeight) << "the pinned row is the top";
    }
    // Takes bounds over every xyz particle: the mesh must span ±width / 2 across and bottom out at
    // y 0, and its pleats must reach past a quarter of the depth but never past half.
    float left = 1e9f, right = -1e9f, lowest = 1e9f, deepest = 0;
    for (std::size_t p = 0; p < mesh.particles.size(); p += 3) {
      left = std::min(left, mesh.particles[p]), right = std::max(right, mesh.particles[p]);
      lowest = std::min(lowest, mesh.particles[p + 1]);
      deepest = std::max(deepest, std::abs(mesh.particles[p + 2]));
    }
    EXPECT_NEAR(left, -c.madeWidth / 2, 1e-3f);
    EXPECT_NEAR(right, c.madeWidth / 2, 1e-3f);
    EXPECT_FLOAT_EQ(lowest, 0.0f);
    EXPECT_LE(deepest, c.depth / 2 + 1e-6f);
    EXPECT_GT(deepest, c.depth / 4) << "it is pleated";
  }
}

// Drives curtainWind for a 0.9 × 1.5 curtain, carrying the state, the blowing it fills and the
// time across runs. A change in state[4] marks the start of a gust.
struct Wind {
  std::array<float, 9> state{};
  ClothBlowing blowing;
  std::vector<float> gustStarts;
  float time = 0;
  void run(float level, float seconds) {
    const std::vector<float> bands(192, level);
    for (float end = time + seconds; time < end; time += kFrame) {
      const float counter = state[4];
      curtainWind(state.data(), bands, kFrame, 0.9f, 1.5f, blowing);
      if (state[4] != counter) gustStarts.push_back(time);
    }
  }
};

// Forty beats of 0.3 s alternating between 0.9 and 0.05 make twelve seconds of surges. Gusts must
// still start at least 1.5 s apart, with none before 1.5 s.
TEST(DutchLaceScene, GustsComeWithSurgesAtLeastASecondAndAHalfApart) {
  Wind wind;
  // A beat of loud and quiet every 0.3 s: surge after surge.
  for (int beat = 0; beat < 40; ++beat) wind.run(beat % 2 == 0 ? 0.9f : 0.05f, 0.3f);
  ASSERT_GE(wind.gustStarts.size(), 2u);
  for (std::size_t i = 1; i < wind.gustStarts.size(); ++i) {
    EXPECT_GE(wind.gustStarts[i] - wind.gustStarts[i - 1], 1.5f - 1e-3f);
  }
  EXPECT_GE(wind.gustStarts.front(), 1.5f - 1e-3f) << "the time since a gust counts from the start";

  // After two quiet seconds, a single loud frame starts exactly one gust. Its age state[7] starts
  // at −0.6, and its strength state[8] is copied into blowing with reach 0.45 and a height between
  // 0.35 and 0.85 of the curtain's height.
  Wind one;
  one.run(0.0f, 2.0f);
  one.run(0.8f, kFrame);
  ASSERT_EQ(one.gustStarts.size(), 1u);
  EXPECT_FLOAT_EQ(one.state[7], -0.6f);
  const float strength = one.state[8];
  EXPECT_FLOAT_EQ(one.blowing.gustStrength, strength);
  EXPECT_FLOAT_EQ(one.blowing.gustReach, 0.45f);
  EXPECT_LE(std::abs(one.blowing.gustAcross), 0.4f * 0.9f);
  EXPECT_GE(one.blowing.gustHeight, 0.35f * 1.5f);
  EXPECT_LE(one.blowing.gustHeight, 0.85f * 1.5f);
  float lasted = 0;
  // Steps until the strength falls to 0, capped at 10 s. The age climbs by its strength each
  // second, so strength 2 would last 1.4 / 2 = 0.7 s, after which strength and reach must be
  // cleared.
  while (one.state[8] > 0.0f && lasted < 10.0f) {
    one.run(0.8f, kFrame);
    lasted += kFrame;
  }
  EXPECT_NEAR(lasted, 1.4f / strength, 2 * kFrame) << "it ages from -0.6 to 0.8 at its strength a second";
  EXPECT_EQ(one.blowing.gustStrength, 0.0f);
  EXPECT_EQ(one.blowing.gustReach, 0.0f);
}

TEST(DutchLaceScene, TheWindSwaysButNeverBlowsIntoTheWall) {
  Wind wind;
  float mostSideways = 0;
  // Levels cycle through 0.2, 0.5 and 0.8, half a second each, for 30 s. The wind's z must never
  // go negative, and its x must sway past 0.01 at some point.
  for (int beat = 0; beat < 60; ++beat) {
    wind.run(0.2f + 0.6f * static_cast<float>(beat % 3) / 2.0f, 0.5f);
    EXPECT_GE(wind.blowing.wind[2], 0.0f);
    mostSideways = std::max(mostSideways, std::abs(wind.blowing.wind[0]));
  }
  EXPECT_GT(mostSideways, 0.01f);

  // A NaN in state[3] restarts the state, so the gust counter in state[4] reads 0 and a silent
  // frame leaves the wind's z at 0.0375.
  wind.state.fill(0.5f);
  wind.state[3] = NAN;
  wind.run(0.0f, kFrame);
  EXPECT_EQ(wind.state[4], 0.0f) << "a state that is not finite starts again from zero";
  EXPECT_FLOAT_EQ(wind.blowing.wind[2], 0.0375f) << "a still room keeps a breath of air";

  // Three colliders go in and exactly one comes out: a plane of normal (0, 0, 1) and offset
  // −0.035, compared by kind and data.
  std::vector<ClothCollider> colliders(3);
  ClothBlowing blowing;
  std::array<float, 9> state{};
  dutchLaceCurtainLive(state.data(), {}, kFrame, room(), blowing, colliders);
  ASSERT_EQ(colliders.size(), 1u);
  const ClothCollider wall = clothPlane({0.0f, 0.0f, 1.0f}, -0.025f - 0.01f);
  EXPECT_EQ(colliders[0].kind, wall.kind);
  EXPECT_EQ(colliders[0].data, wall.data);
}

// The live box must come out the same on a second call, and the reach covers the whole picture
// while the curtain is shown. The painted aspect takes thing 7's 0.9 × 0.7, each less 0.127.
TEST(DutchLaceScene, BoxesCoverTheirThingsAndFollowTheCurtainShown) {
  Framing framing = room();
  const ScreenBox bobbins = dutchLaceLiveBox(framing, 1.6f, 0.01f);
  ASSERT_EQ(bobbins.ok, 1);
  EXPECT_LT(bobbins.x1 - bobbins.x0, 0.5f);
  const ScreenBox again = dutchLaceLiveBox(framing, 1.6f, 0.01f);
  EXPECT_EQ(std::tie(again.x0, again.y0, again.x1, again.y1), std::tie(bobbins.x0, bobbins.y0, bobbins.x1, bobbins.y1));
  const ScreenBox reach = dutchLaceLiveReach(framing, 1.6f, 0.01f);
  EXPECT_EQ(std::tie(reach.ok, reach.x0, reach.y0, reach.x1, reach.y1),
            std::make_tuple(std::uint8_t{1}, 0.f, 0.f, 1.f, 1.f));
  const ScreenBox curtain = dutchLaceCurtainBox(framing, 1.6f, 0.01f);
  ASSERT_EQ(curtain.ok, 1);
  EXPECT_LT(curtain.x0, 0.3f);

  const ScreenBox painted = dutchLacePaintedBox(framing, 1.6f, 0.0f);
  ASSERT_EQ(painted.ok, 1);
  EXPECT_NEAR(dutchLacePaintedAspect(framing), (0.9f - 0.127f) / (0.7f - 0.127f), 1e-5f);

  // Hiding the curtain shrinks the reach to exactly the bobbins' box and drops the curtain box. A
  // pillow of height 0 has no live box, and a picture of no size still yields a finite, positive
  // aspect.
  framing.things[6].shown = 0;
  const ScreenBox hiddenReach = dutchLaceLiveReach(framing, 1.6f, 0.01f);
  EXPECT_EQ(std::tie(hiddenReach.x0, hiddenReach.y0, hiddenReach.x1, hiddenReach.y1),
            std::tie(bobbins.x0, bobbins.y0, bobbins.x1, bobbins.y1));
  EXPECT_EQ(dutchLaceCurtainBox(framing, 1.6f, 0.01f).ok, 0);

  framing.things[8].height = 0;
  EXPECT_EQ(dutchLaceLiveBox(framing, 1.6f, 0.01f).ok, 0) << "a pillow of no size holds no bobbins";
  framing.things[7].width = framing.things[7].height = 0;
  const float aspect = dutchLacePaintedAspect(framing);
  EXPECT_TRUE(std::isfinite(aspect) && aspect > 0.0f);
}

// The shipped room: traced in its row's groups; the pillow at the size its bobbins are modelled for, on the
// table, and the bobbins, the curtain and the picture in view.
TEST(DutchLaceScene, ItsFramingPutsThePillowCurtainAndPictureInView) {
  const Framing framing = testing::shippedFraming("dutchlace");
  EXPECT_EQ(lampGroupCount(framing), framingRowByName("dutchlace")->groupCount);
  const FramingThing& pillow = framing.things[8];
  // The pillow's smallest ratio to the modelled 0.4 × 0.24 × 0.32 must be exactly 1, and thing 8
  // must sit on thing 1's top.
  EXPECT_FLOAT_EQ(std::min({pillow.width / 0.4f, pillow.depth / 0.24f, pillow.height / 0.32f}), 1.0f);
  EXPECT_FLOAT_EQ(thingPlace(framing, 8).y, thingPlace(framing, 1).y + framing.things[1].height);
  const float aspect = 16.0f / 9.0f;
  for (const ScreenBox& box : {dutchLaceLiveBox(framing, aspect, 0.0f), dutchLacePaintedBox(framing, aspect, 0.0f)}) {
    ASSERT_EQ(box.ok, 1);
    EXPECT_GT(box.x0, 0.0f);
    EXPECT_LT(box.x1, 1.0f);
  }
  EXPECT_EQ(dutchLaceCurtainBox(framing, aspect, 0.0f).ok, 1);
}

}  // namespace
}  // namespace lum
