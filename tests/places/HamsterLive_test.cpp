// What the hamsters' live draws are given: the bedroom's bands, the smaller layers' sizes and the divisor read
// from the environment, the screen rectangles projected through the cage's camera, and the blocks' layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "places/vol4/HamsterCage.h"
#include "places/vol4/HamsterEffect.h"
#include "places/vol4/HamsterLive.h"

namespace lum {
namespace {

TEST(HamsterLive, TheBedroomBakesInTwelveBandsRoundedUp) {
  struct Case {
    std::uint32_t height;
    std::uint32_t band;
    std::uint32_t last;
  };
  for (const Case& c : {Case{1080, 90, 90}, Case{1081, 91, 80}, Case{12, 1, 1}, Case{5, 1, 1}}) {
    SCOPED_TRACE(c.height);
    std::vector<std::uint32_t> bands;
    for (std::uint32_t row = 0; row < c.height; row += bands.back()) bands.push_back(hamsterBandRows(c.height, row));
    EXPECT_EQ(bands.front(), c.band);
    EXPECT_EQ(bands.back(), c.last);
    EXPECT_LE(bands.size(), 12u);
    EXPECT_EQ(hamsterBandRows(c.height, c.height), 0u);
  }
}

TEST(HamsterLive, TheLayersAreTheDivisorsSizeRoundedUp) {
  struct Case {
    const char* text;
    std::uint32_t divisor;
  };
  for (const Case& c : {Case{"3", 3}, Case{"1", 1}, Case{"0", 1}, Case{"x", 1}, Case{"3x", 1}, Case{nullptr, 1}}) {
    SCOPED_TRACE(c.text ? c.text : "(unset)");
    EXPECT_EQ(hamsterLiveDivisorFrom(c.text), c.divisor);
  }
  EXPECT_EQ(hamsterLayerSize({1920, 1080}, 3), (PixelSize{640, 360})) << "the live layer";
  EXPECT_EQ(hamsterLayerSize({1920, 1080}, 6), (PixelSize{320, 180}));
  EXPECT_EQ(hamsterLayerSize({1921, 1081}, 2), (PixelSize{961, 541}));
  EXPECT_EQ(hamsterLayerSize({320, 180}, 0), (PixelSize{320, 180}));
}

TEST(HamsterLive, TheCameraLooksDownIntoTheCage) {
  const float aspect = 16.0f / 9.0f;
  // The wheel's hub sits left of the middle at about its height; the floor in front lies low in the picture.
  const HamsterProjected hub = projectHamsterPoint(-0.12f, 0.158f, 0.0f, aspect);
  EXPECT_NEAR(hub.y, 0.5f, 0.05f);
  EXPECT_LT(hub.x, 0.4f);
  EXPECT_NEAR(hub.depth, 1.3f, 0.05f);
  const HamsterProjected floor = projectHamsterPoint(0.0f, 0.0f, -0.17f, aspect);
  EXPECT_GT(floor.y, 0.75f);
  EXPECT_NEAR(floor.x, 0.5f, 1e-6f);
  EXPECT_LE(projectHamsterPoint(0.0f, 0.32f, -1.3f, aspect).depth, 0.0f) << "the eye itself";
}

TEST(HamsterLive, TheRectanglesHoldWhatMovesAndOnlyWhileItMoves) {
  HamsterCage cage;
  const float aspect = 16.0f / 9.0f;
  std::array<HamsterRect, 6> rects = hamsterRects(cage, aspect, 720);
  EXPECT_FALSE(rects[0].empty());
  EXPECT_FALSE(rects[1].empty());
  EXPECT_TRUE(rects[2].empty()) << "no pellet rolling";
  EXPECT_TRUE(rects[3].empty()) << "no bedding flying";
  EXPECT_FALSE(rects[4].empty());
  EXPECT_TRUE(rects[5].empty()) << "no dash";
  const HamsterFloorPoint at = wandererPathPoint(cage.wanderer.pathPos);
  const HamsterProjected feet = projectHamsterPoint(at.x, 0.0f, at.z, aspect);
  EXPECT_GT(feet.x, rects[1].left);
  EXPECT_LT(feet.x, rects[1].right);
  EXPECT_LT(feet.y, rects[1].bottom);
  cage.wanderer.pellets[0].live = true;
  cage.litter[2].live = true;
  cage.litter[2].y = 0.2f;
  cage.dashStart = 10;
  cage.lastBeats = 14;
  cage.wanderer.pathPos = spotPosition(1);  // at the bottle, out of the run's way: the whole run
  rects = hamsterRects(cage, aspect, 720);
  EXPECT_FALSE(rects[2].empty());
  EXPECT_FALSE(rects[3].empty());
  ASSERT_FALSE(rects[5].empty());
  // Halfway through the dash the runner is back at the wheel's foot, on the cage floor in front of the wheel;
  // a quarter of the way in it is at the far end of its run, short of the bowl, still inside the cage.
  const HamsterProjected foot = projectHamsterPoint(-0.12f, 0.012f, -0.07f, aspect);
  EXPECT_LT(rects[5].left, foot.x);
  EXPECT_GT(rects[5].right, foot.x);
  EXPECT_GT(rects[5].bottom, foot.y);
  cage.lastBeats = 12;
  const HamsterRect far = hamsterRects(cage, aspect, 720)[5];
  const HamsterProjected cageRight = projectHamsterPoint(0.26f, 0.0f, -0.17f, aspect);
  const HamsterProjected trayFoot = projectHamsterPoint(0.0f, -0.03f, -0.17f, aspect);
  EXPECT_GT(far.left, foot.x);
  EXPECT_LT(far.right, cageRight.x) << "inside the cage";
  EXPECT_LT(far.bottom, trayFoot.y) << "on the cage floor, not on the desk in front of the tray";
  for (const HamsterRect& rect : rects) {
    EXPECT_GE(rect.left, 0.0f);
    EXPECT_LE(rect.right, 1.0f);
    EXPECT_GE(rect.top, 0.0f);
    EXPECT_LE(rect.bottom, 1.0f);
  }
  const HamsterRect all = unionOf(rects.data(), 5);
  EXPECT_LE(all.left, rects[0].left);
  EXPECT_GE(all.right, rects[4].right);
  EXPECT_TRUE(unionOf(rects.data(), 0).empty());
}

// The dashing runner faces the way it runs on the picture (1 right, -1 left) and turns toward the eye (0) where its
// run turns: out toward the bowl, round at the far end a quarter of the way in, back to the wheel's foot, and the
// same again. Before and after the dash it stands off the wheel turned a little toward the eye.
TEST(HamsterLive, TheDashingHamsterFacesTheWayItRuns) {
  HamsterCage cage;
  cage.dashStart = 0;  // a dash of eight beats
  cage.wanderer.pathPos = spotPosition(1);  // at the bottle, out of the run's way: the whole run
  const float aspect = 16.0f / 9.0f;
  const auto at = [&](double beats) {
    cage.lastBeats = beats;
    HamsterLiveValues live;
    fillLiveValues(live, cage, {1280, 720}, hamsterTint(0.0f));
    return live;
  };
  const auto screenX = [&](double beats) {
    const HamsterLiveValues live = at(beats);
    return projectHamsterPoint(live.words[kLiveDash], 0.0f, live.words[kLiveDash + 1], aspect).x;
  };
  struct Case {
    double beats;
    const char* what;
    int way;  // 1 running right, -1 running left, 0 turning
  };
  const Case cases[] = {
      {1, "an eighth in: running out toward the bowl", 1},
      {2, "a quarter in: turning at the far end", 0},
      {3, "three eighths in: running back to the wheel", -1},
      {4, "halfway: turning at the wheel's foot", 0},
      {5, "running out again", 1},
      {7, "running back again", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float moved = screenX(c.beats + 0.05) - screenX(c.beats - 0.05);
    const float facing = at(c.beats).words[kLiveDash + 4];
    if (c.way == 0) {
      EXPECT_LT(std::fabs(moved), 1e-3f) << "the run turns here";
      EXPECT_LT(std::fabs(facing), 0.1f) << "toward the eye";
    } else {
      EXPECT_GT(moved * float(c.way), 0.005f) << "the run goes this way on the picture";
      EXPECT_FLOAT_EQ(facing, float(c.way)) << "facing along the run";
    }
  }
  for (const double beats : {-1.0, 9.0}) {
    const HamsterLiveValues standing = at(beats);
    EXPECT_FLOAT_EQ(standing.words[kLiveDash + 5], 0.0f) << beats;
    EXPECT_GT(standing.words[kLiveDash + 4], 0.0f) << beats;
    EXPECT_LT(standing.words[kLiveDash + 4], 0.5f) << "a little toward the eye, at " << beats;
  }
}

// Wherever the wanderer sits, the dashing runner never runs into it: where the sitter is across the run's lane,
// the runner's nose turns back short of the sitter's body; where it sits well behind the lane (at the bottle),
// the run goes out its whole way. Either way the runner gets well off the wheel's foot.
TEST(HamsterLive, TheDashingHamsterTurnsBackBeforeTheSittingOne) {
  constexpr float kNose = 0.056f, kSitterHalf = 0.042f, kWheelFoot = -0.12f;
  struct Case {
    int spot;
    bool inTheWay;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{3, true}}) {
    SCOPED_TRACE(c.spot);
    HamsterCage cage;
    cage.dashStart = 0;
    cage.wanderer.pathPos = spotPosition(c.spot);
    const HamsterFloorPoint sitter = wandererPathPoint(cage.wanderer.pathPos);
    float farthest = -1;
    for (double beats = 0; beats < 8; beats += 0.05) {
      cage.lastBeats = beats;
      HamsterLiveValues live;
      fillLiveValues(live, cage, {640, 360}, hamsterTint(0.0f));
      const float x = live.words[kLiveDash];
      const float lane = live.words[kLiveDash + 1];
      farthest = std::max(farthest, x);
      if (std::fabs(sitter.z - lane) < 0.1f) {
        EXPECT_LT(x + kNose, sitter.x - kSitterHalf) << "at beat " << beats;
      }
    }
    EXPECT_GT(farthest - kWheelFoot, 0.05f) << "a dash, not a step";
    if (!c.inTheWay) {
      EXPECT_NEAR(farthest, kWheelFoot + 0.18f, 1e-3f) << "the whole run";
    }
  }
}

TEST(HamsterLive, TheBlocksHoldTheCageWhereTheShadersReadIt) {
  HamsterCage cage;
  cage.hopT = 0.08f;
  cage.hopSide = -1;
  cage.wheelAngle = 7.0;
  cage.dashStart = 0;
  cage.lastBeats = 2;
  cage.litter[1].live = true;
  cage.litter[1].alpha = 0.25f;
  cage.litter[3].alpha = 0.75f;  // not live: drawn as nothing
  cage.wanderer.pathPos = spotPosition(1);  // at the bottle, out of the run's way
  HamsterLiveValues live;
  fillLiveValues(live, cage, {1280, 720}, hamsterTint(1.0f));
  EXPECT_FLOAT_EQ(live.words[0], 1280.0f / 720.0f);
  EXPECT_FLOAT_EQ(live.words[1], 720.0f);
  EXPECT_NEAR(live.words[2], 7.0 - 2 * M_PI, 1e-5);
  EXPECT_NEAR(live.words[35], 0.82867366f * 0.08f - 4.905f * 0.08f * 0.08f, 1e-6);
  EXPECT_NEAR(live.words[36], -0.5f * std::sin(M_PI * 0.08 / 0.16894467), 1e-6);
  EXPECT_FLOAT_EQ(live.words[kLiveLitter + 8 + 6], 0.25f);
  EXPECT_FLOAT_EQ(live.words[kLiveLitter + 24 + 6], 0.0f);
  EXPECT_FLOAT_EQ(live.words[kLiveTint], 1.11f);
  EXPECT_FLOAT_EQ(live.words[kLiveTint + 2], 0.95f);
  EXPECT_FLOAT_EQ(live.words[kLiveDash + 5], 1.0f) << "inside the dash";
  EXPECT_NEAR(live.words[kLiveDash], -0.12f + 0.18f, 1e-6) << "a quarter of the way: the far end of its run";
  EXPECT_FLOAT_EQ(live.words[kLiveDash + 1], -0.07f) << "the lane in front of the wheel";
  EXPECT_EQ(std::bit_cast<std::uint32_t>(live.words[kLiveDash + 6]), 2u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(live.words[kLiveRegion + i], 0.0f);

  HamsterDustValues dust;
  fillDustValues(dust, cage, {320, 180}, hamsterTint(0.0f));
  for (const auto& mote : dust.motes) {
    EXPECT_GE(mote[2], 1.2f / 180.0f);
    EXPECT_LE(mote[3], 3.0f);
    EXPECT_GT(mote[0], 0.0f);
    EXPECT_LT(mote[0], 1.0f);
  }
}

}  // namespace
}  // namespace lum
