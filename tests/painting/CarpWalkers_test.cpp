// The carp painting's walkers: their paths, the spacing rules that send them in groups and keep them apart, their
// gait and their sprites, and a crowd warmed up as the painting opens it.
#include <gtest/gtest.h>

#include <cmath>

#include "painting/CarpWalkers.h"

namespace lum::testing {
namespace {

// One step of the crowd as the painting takes it: freedoms first, then moves, then a walker sent when the road
// wants one.
void stepCrowd(CarpWalkers& crowd, float level, float dt) {
  std::array<float, kCarpWalkers> free{};
  for (std::uint32_t i = 0; i < kCarpWalkers; ++i) {
    if (crowd.walkers[i].active == 1) free[i] = crowd.freeAhead(crowd.walkers[i]);
  }
  int onRoad = 0;
  for (std::uint32_t i = 0; i < kCarpWalkers; ++i) {
    CarpWalker& w = crowd.walkers[i];
    if (w.advance(dt, free[i]) && carpPathAt(w.path, w.distance).road == 1) ++onRoad;
  }
  const int wanted = static_cast<int>(std::lround(20 * std::clamp(level, 0.0f, 1.0f)));
  if (onRoad < wanted || (wanted > 0 && crowd.groupLeft >= 1)) crowd.send();
}

CarpWalker walkerAt(std::uint32_t side, float lane, float distance, std::uint32_t kind = 0) {
  CarpWalker w;
  w.active = 1, w.side = side, w.kind = kind, w.speed = 1.0f, w.distance = distance;
  w.path = CarpWalkers::buildPath(side, lane);
  return w;
}

TEST(CarpWalkers, PathsClimbTheRoadThenTurnOff) {
  for (std::uint32_t side : {0u, 1u}) {
    const CarpPath path = CarpWalkers::buildPath(side, side == 1 ? 0.7f : 0.3f);
    EXPECT_EQ(path.count, side == 1 ? 62u : 70u);
    EXPECT_NEAR(path.points[0].y, -1.45f, 1e-6f);
    EXPECT_EQ(path.points[35].road, 1);
    EXPECT_EQ(path.points[36].road, 0);
    EXPECT_EQ(path.length, path.points[path.count - 1].distance);
    EXPECT_GT(path.points[0].size, path.points[35].size) << "near figures are bigger";
    EXPECT_NEAR(path.points[0].x, 0.7044f + 1.1412f * (side == 1 ? 0.7f : 0.3f), 1e-4f) << "the lane's start";
    EXPECT_EQ(path.points[path.count - 1].x, side == 1 ? 1.95f : 0.16f);
  }
}

TEST(CarpWalkers, SendingRespectsTheSlotsAndTheLanes) {
  CarpWalkers crowd(7);
  ASSERT_TRUE(crowd.send());
  const CarpWalker& first = crowd.walkers[0];
  EXPECT_EQ(first.active, 1);
  EXPECT_EQ(crowd.sent, 1u);
  EXPECT_GE(crowd.groupLeft, 1);
  EXPECT_FALSE(crowd.send()) << "the next of a group waits until the first has walked a tenth";

  // A new group never starts within 0.25 of a lane whose walker is still near the road's start; the attempt is
  // repeated unchanged.
  CarpWalkers blocked(7);
  for (std::uint32_t i = 0; i < 11; ++i) {
    blocked.walkers[i] = walkerAt(i % 2, 0.05f + 0.09f * static_cast<float>(i), 0.2f);
  }
  EXPECT_FALSE(blocked.send());
  EXPECT_FALSE(blocked.send());
  EXPECT_EQ(blocked.sent, 0u);
  EXPECT_EQ(blocked.groupLeft, 0);
  for (std::uint32_t i = 0; i < 11; ++i) blocked.walkers[i].distance = 0.5f;
  EXPECT_TRUE(blocked.send()) << "once they have moved on";

  CarpWalkers full(3);
  for (CarpWalker& w : full.walkers) w = walkerAt(1, 0.7f, 0.5f);
  EXPECT_FALSE(full.send());
  EXPECT_EQ(full.sent, 0u);
}

TEST(CarpWalkers, AWalkerStopsAtTheGapBehindAnotherAndWalksFreelyAtTwice) {
  struct Case {
    float gaps;  // how far ahead the other walks, in needed gaps
    float free;
  };
  for (const Case& c : {Case{1.0f, 0.0f}, Case{1.5f, 0.5f}, Case{2.0f, 1.0f}, Case{0.5f, 0.0f}}) {
    CarpWalkers crowd(1);
    crowd.walkers[0] = walkerAt(1, 0.7f, 0.1f);
    const CarpPathPoint here = carpPathAt(crowd.walkers[0].path, 0.1f);
    // Along the road's first stretch the path is nearly straight: the same size there, ahead by the gaps.
    const float gap = here.size * 0.33f;
    crowd.walkers[1] = walkerAt(1, 0.7f, 0.1f + c.gaps * gap);
    crowd.walkers[1].path.points[0].size = here.size;
    EXPECT_NEAR(crowd.freeAhead(crowd.walkers[0]), c.free, 0.06f) << c.gaps;
    EXPECT_EQ(crowd.freeAhead(crowd.walkers[1]), 1.0f) << "nobody is ahead of the leader";
  }
}

TEST(CarpWalkers, AWarmedCrowdWalksApartWithItsGaitInRange) {
  CarpWalkers crowd(12345);
  for (int step = 0; step < 2400; ++step) {
    stepCrowd(crowd, 0.45f, 1.0f / 60);
    for (const CarpWalker& w : crowd.walkers) {
      if (w.active != 1) continue;
      ASSERT_LT(w.gaitPhase, 128.0f);
      ASSERT_GE(w.gaitPhase, 0.0f);
      ASSERT_LT(w.distance, w.path.length);
      const CarpWalkerSprite s = w.sprite();
      ASSERT_TRUE(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.limbs[0][1]));
      if (w.side == 1) {
        ASSERT_EQ(s.fade, 1.0f);
      }
    }
  }
  EXPECT_GT(crowd.sent, 10u);
  int active = 0;
  for (const CarpWalker& w : crowd.walkers) active += w.active;
  EXPECT_GT(active, 4) << "the road is busy when the picture is first shown";

  // Over the bridge a walker fades out along the last 0.06 of its path; off to the right it leaves at full strength.
  for (std::uint32_t side : {0u, 1u}) {
    CarpWalker w = walkerAt(side, side == 1 ? 0.7f : 0.3f, 0.0f);
    w.distance = w.path.length - 0.03f;
    EXPECT_NEAR(w.sprite().fade, side == 0 ? 0.5f : 1.0f, 1e-4f) << side;
    EXPECT_FALSE(w.advance(10.0f, 1.0f)) << "past its path's end it is gone";
  }
}

TEST(CarpWalkers, FacingTurnsOnlyOnSidewaysStretches) {
  CarpWalker w = walkerAt(0, 0.3f, 0.0f);
  w.facing = 1.0f;
  // Straight up the near road it keeps facing as it was; on the bridge, walking left, it faces left.
  while (carpPathAt(w.path, w.distance + 0.02f).y < -1.0f) {
    w.advance(1.0f / 60, 1.0f);
    ASSERT_EQ(w.facing, 1.0f);
  }
  while (w.active == 1 && !(carpPathAt(w.path, w.distance).road == 0 && carpPathAt(w.path, w.distance).x < 1.0f)) {
    w.advance(0.1f, 1.0f);
  }
  ASSERT_EQ(w.active, 1);
  EXPECT_EQ(w.facing, -1.0f);
}

}  // namespace
}  // namespace lum::testing
