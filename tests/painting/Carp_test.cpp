// The carp painting's moving pieces: streamers warmed up and stepped in the wind, the boat's route, and the stage
// map whose rectangles tell the print what to draw again.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "painting/CarpBoat.h"
#include "painting/CarpStageMap.h"
#include "painting/CarpStreamer.h"

namespace lum::testing {
namespace {

constexpr std::array<CarpGust, 4> kNoGusts{};

// The painting's six streamers, warmed up as it opens them: 600 steps of a sixtieth in a wind of 0.22.
struct Pole {
  float x, scale;
  CarpStreamerStyle style;
};
constexpr Pole kPoles[] = {{-1.2011f, 0.1278f, kCarpStyle}, {1.2984f, 0.1846f, kCarpStyle},
                           {-0.3668f, 0.213f, kCarpStyle},  {0.8577f, 0.2698f, kCarpStyle},
                           {0.508f, 1.42f, kCarpStyle},     {-0.365f, 0.16f, kBannerStyle}};

CarpStreamer warmed(const Pole& pole) {
  CarpStreamer s = straightStreamer();
  for (int i = 0; i < 600; ++i) stepStreamer(s, {pole.x, 0.0f}, pole.scale, pole.style, 0.22f, kNoGusts, 1.0 / 60);
  return s;
}

bool same(const CarpStreamer& a, const CarpStreamer& b) {
  return a.points == b.points && a.previous == b.previous && a.mouthFill == b.mouthFill &&
         a.segmentFill == b.segmentFill && a.phaseA == b.phaseA && a.phaseB == b.phaseB;
}

TEST(CarpStreamers, WarmedUpTheyFlyFromTheirMouthsInOnePiece) {
  for (const Pole& pole : kPoles) {
    const CarpStreamer s = warmed(pole);
    SCOPED_TRACE(pole.x);
    EXPECT_EQ(s.points[0], (std::array<float, 2>{0.0f, 0.0f}));
    for (int k = 0; k + 1 < kCarpPoints; ++k) {
      const float l = std::hypot(s.points[k + 1][0] - s.points[k][0], s.points[k + 1][1] - s.points[k][1]);
      EXPECT_NEAR(l, 1.0f / 24.0f, 2e-3f) << "segment " << k;
    }
    EXPECT_LT(s.points[24][0], -0.25f) << "the tail streams away from the wind";
    if (pole.style.fillsWithWind == 0) {
      EXPECT_EQ(s.mouthFill, 1.0f) << "a banner is always full";
      for (float f : s.segmentFill) EXPECT_EQ(f, 1.0f);
    } else {
      // A wind of 0.22 barely fills a carp: smoothstep((0.22 - 0.1) / 0.9).
      EXPECT_NEAR(s.mouthFill, 0.0486f, 1e-3f);
    }
  }
}

TEST(CarpStreamers, StepsOutsideTheirRangeAndTheFillingsPace) {
  const CarpStreamer start = warmed(kPoles[2]);
  struct Case {
    const char* what;
    float wind;
    double dt;
  };
  for (const Case& c : {Case{"no time", 0.3f, 0.0}, Case{"time backwards", 0.3f, -0.1},
                        Case{"no wind at all", std::numeric_limits<float>::quiet_NaN(), 0.02},
                        Case{"an endless wind", std::numeric_limits<float>::infinity(), 0.02}}) {
    CarpStreamer s = start;
    stepStreamer(s, {0.0f, 0.0f}, 0.2f, kCarpStyle, c.wind, kNoGusts, c.dt);
    EXPECT_TRUE(same(s, start)) << c.what;
  }
  CarpStreamer longStep = start, longest = start;
  stepStreamer(longStep, {0.0f, 0.0f}, 0.2f, kCarpStyle, 0.4f, kNoGusts, 0.2);
  stepStreamer(longest, {0.0f, 0.0f}, 0.2f, kCarpStyle, 0.4f, kNoGusts, 0.05);
  EXPECT_TRUE(same(longStep, longest)) << "a frame advances a twentieth of a second at most";

  // A full carp in no wind empties from its mouth back, the mouth at a quarter second's pace.
  CarpStreamer full = start;
  full.mouthFill = 1.0f;
  full.segmentFill.fill(1.0f);
  stepStreamer(full, {0.0f, 0.0f}, 0.2f, kCarpStyle, 0.0f, kNoGusts, 1.0 / 240);
  EXPECT_NEAR(full.mouthFill, 1.0f - (1.0f / 240) / 0.24f, 1e-6f);
  EXPECT_NEAR(full.segmentFill[0], 1.0f - (1.0f - full.mouthFill) * (1.0f / 240) / 0.06f, 1e-6f);
  EXPECT_GT(full.segmentFill[1], full.segmentFill[0]);
  // A gust at the pole fills it: 0.45 away it carries e^-1 of its strength.
  CarpStreamer gusted = start, calm = start;
  std::array<CarpGust, 4> gusts{};
  gusts[1] = {0.45f, 1.0f, 1};
  for (int i = 0; i < 30; ++i) {
    stepStreamer(gusted, {0.0f, 0.0f}, 0.2f, kCarpStyle, 0.0f, gusts, 1.0 / 60);
    stepStreamer(calm, {0.0f, 0.0f}, 0.2f, kCarpStyle, std::exp(-1.0f), kNoGusts, 1.0 / 60);
  }
  EXPECT_NEAR(gusted.mouthFill, calm.mouthFill, 1e-4f);
}

TEST(CarpBoat, TheRouteRunsThroughItsPlacesAndWaitsOffTheLeft) {
  struct Case {
    float u, x, y, speed;
  };
  for (const Case& c : {Case{0.0f, -4.0f, -0.92f, -1}, Case{3.0f, -0.3f, -0.74f, -1}, Case{8.0f, 1.7f, -0.505f, -1},
                        Case{11.0f, 1.7f, -0.505f, -1}, Case{-1.0f, -6.4f, -0.92f, 2.4f},
                        Case{-9.0f, -13.6f, -0.92f, 2.4f}}) {
    const CarpBoatPlace place = boatRoute(c.u);
    EXPECT_NEAR(place.position[0], c.x, 1e-5f) << c.u;
    EXPECT_NEAR(place.position[1], c.y, 1e-5f) << c.u;
    if (c.speed > 0) {
      EXPECT_EQ(place.speed, c.speed) << c.u;
    }
  }
  // Along the route the speed is how fast the place moves with u.
  const CarpBoatPlace a = boatRoute(4.5f), b = boatRoute(4.501f);
  EXPECT_NEAR(std::hypot(b.position[0] - a.position[0], b.position[1] - a.position[1]) / 0.001f, a.speed, 2e-2f);
}

TEST(CarpStages, AFreshMapIsOneStillRectangleCutToThePicture) {
  const CarpStageMap map(100, 50);
  EXPECT_EQ(map.tilesAcross(), 7u);
  EXPECT_EQ(map.tilesDown(), 4u);
  const CarpStageRects still = map.rectangles(kCarpStill);
  ASSERT_EQ(still.rects.size(), 1u);
  EXPECT_EQ(still.rects[0], (std::array<float, 4>{0, 0, 100, 50}));
  EXPECT_EQ(still.areaShare, 1.0);
  for (std::uint8_t stage = 0; stage < 4; ++stage) EXPECT_TRUE(map.rectangles(stage).rects.empty());
}

TEST(CarpStages, MarksKeepTheLowestStageAndRectanglesFollowTheRuns) {
  // 160 by 96 pixels: 10 by 6 tiles; a place of (0, 0) is the middle pixel (80, 48).
  struct Case {
    const char* what;
    std::function<void(CarpStageMap&)> marks;
    std::uint8_t value;
    std::vector<std::array<float, 4>> rects;
  };
  const float tile = 2.0f / 96.0f * 16.0f;  // one tile in places
  const Case cases[] = {
      {"a radius below 0 marks nothing", [](CarpStageMap& m) { m.stampSegment(0, 0, 0.5f, 0, -1, 0); }, 0, {}},
      {"a radius of 0 is a disc of the margin",
       [](CarpStageMap& m) { m.stampSegment(0, 0, 0, 0, 0, 1); }, 1, {{64, 32, 96, 64}}},
      {"stage 0 over stage 2",
       [&](CarpStageMap& m) { m.stampBox(0.1f, 0.1f, 0.1f, 0.1f, 2), m.stampBox(0.1f, 0.1f, 0.1f, 0.1f, 0); }, 0,
       {{80, 32, 96, 48}}},
      {"stage 2 after stage 0",
       [&](CarpStageMap& m) { m.stampBox(0.1f, 0.1f, 0.1f, 0.1f, 0), m.stampBox(0.1f, 0.1f, 0.1f, 0.1f, 2); }, 2,
       {}},
      {"two rows of the same columns are one rectangle",
       [&](CarpStageMap& m) { m.stampBox(-1.5f * tile + 0.1f, 0.3f, 0.9f * tile, -0.3f, 3); }, 3,
       {{48, 16, 112, 80}}},
      {"a run that widens starts a rectangle of its own",
       [&](CarpStageMap& m) {
         m.stampBox(0.1f, 1.0f - 1.5f * tile, 0.2f, 1.0f - 1.5f * tile, 1);
         m.stampBox(0.1f - tile, 1.0f - 2.5f * tile, 0.2f, 1.0f - 2.5f * tile, 1);
       },
       1, {{80, 16, 96, 32}, {64, 32, 96, 48}}},
      {"a box off the picture marks nothing", [](CarpStageMap& m) { m.stampBox(5, 5, 6, 6, 0); }, 0, {}},
  };
  for (const Case& c : cases) {
    CarpStageMap map(160, 96);
    c.marks(map);
    const CarpStageRects rects = map.rectangles(c.value);
    EXPECT_EQ(rects.rects, c.rects) << c.what;
    double area = 0;
    for (const auto& r : c.rects) area += (r[2] - r[0]) * (r[3] - r[1]);
    EXPECT_NEAR(rects.areaShare, area / (160.0 * 96.0), 1e-12) << c.what;
    const CarpStageRects still = map.rectangles(kCarpStill);
    double stillArea = 0;
    for (const auto& r : still.rects) stillArea += (r[2] - r[0]) * (r[3] - r[1]);
    double marked = 0;
    for (std::uint8_t stage = 0; stage < 4; ++stage) marked += map.rectangles(stage).areaShare;
    EXPECT_NEAR(stillArea / (160.0 * 96.0) + marked, 1.0, 1e-9) << c.what << ": the lists tile the picture";
  }
}

TEST(CarpStages, AStreamerMarksItsBodyAndTooManyRectanglesOverflow) {
  std::vector<float> outline(83, 0.0f);
  outline[4] = 0.2f;
  for (int k = 0; k < 25; ++k) outline[8 + k] = -0.04f * k, outline[33 + k] = 0.0f;
  CarpStageMap map(640, 360);
  map.stampStreamer(outline, 2);
  // The mouth's tile, and the tail's a streamer length (a tenth of the width) to the left; nothing far above.
  EXPECT_EQ(map.tile(11, 20), 2);
  EXPECT_EQ(map.tile(11, 20 - 10), 2);
  EXPECT_EQ(map.tile(2, 20), kCarpStill);

  // A chessboard of marks is more rectangles than a frame may carry (128 by 66 tiles, half of them marked).
  CarpStageMap board(2048, 1056);
  for (std::uint32_t i = 0; i < board.tilesDown(); ++i) {
    for (std::uint32_t j = (i % 2); j < board.tilesAcross(); j += 2) {
      const float x = (16.0f * j + 8 - 1024) / 528, y = (528 - 16.0f * i - 8) / 528;
      board.stampBox(x, y, x, y, 0);
    }
  }
  const CarpStageRects many = board.rectangles(0);
  EXPECT_TRUE(many.overflow);
  EXPECT_TRUE(many.rects.empty());
}

}  // namespace
}  // namespace lum::testing
