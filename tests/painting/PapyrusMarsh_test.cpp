// The papyrus marsh's motion: the wind travelling right to left through the stalks, the limits of their lean,
// silence settling everything home, the flock flushed once at a time, the pace's tempo term, and the kingfishers'
// seeded flight points.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "painting/PapyrusMarsh.h"

namespace lum::testing {
namespace {

// One frame at sixty frames a second, the step most of these tests take.
constexpr double kFrame = 1.0 / 60;

// Compares only a sample of the marsh by exact equality: wind, force, travel, pace, the eighth
// right stalk, the first kingfisher's u and the launch count, so any change to one of these,
// however small, makes two marshes differ.
bool same(const PapyrusMarsh& a, const PapyrusMarsh& b) {
  return a.wind == b.wind && a.force == b.force && a.travel == b.travel && a.pace == b.pace &&
         a.stalks[7].position == b.stalks[7].position && a.kingfishers[0].u == b.kingfishers[0].u &&
         a.launches == b.launches;
}

TEST(PapyrusMarsh, TimeStepsOutsideTheirRangeAndLongFrames) {
  PapyrusMarsh start = freshMarsh();
  // Thirty frames with an onset every tenth one leave the marsh moving, so a step that did nothing
  // can be told apart from one that reset it.
  for (int i = 0; i < 30; ++i) stepMarsh(start, 0.6, 0.5, 0.3, kFrame, i % 10 == 0, 120, false);
  for (double dt : {0.0, -0.1, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    // Each bad step starts from its own copy of the same moving marsh, even with an onset and a
    // rise both asked for.
    PapyrusMarsh m = start;
    stepMarsh(m, 0.6, 0.5, 0.3, dt, true, 120, true);
    EXPECT_TRUE(same(m, start)) << dt;
  }
  PapyrusMarsh second = start, quarter = start;
  // A one-second step must land exactly where a quarter-second step does, so every longer frame is
  // cut to 0.25 s.
  stepMarsh(second, 0.6, 0.5, 0.3, 1.0, false, 120, false);
  stepMarsh(quarter, 0.6, 0.5, 0.3, 0.25, false, 120, false);
  EXPECT_TRUE(same(second, quarter)) << "a long frame is a quarter second";
}

TEST(PapyrusMarsh, AGustReachesTheRightStalksFirstAndNoStalkLeansPastItsLimit) {
  PapyrusMarsh m = freshMarsh();
  stepMarsh(m, 0.5, 0.5, 0.5, kFrame, true, 0, false);
  // The first onset sets the gust to 0.45, already decayed for one frame with a 0.3 s time
  // constant: 0.45 × exp(-0.0167 / 0.3) ≈ 0.45 × 0.946 ≈ 0.426.
  EXPECT_NEAR(m.gust, 0.45 * std::exp(-kFrame / 0.3), 1e-9);
  // The frame on which a stalk first moves past 0.01; -1 until then.
  int rightFirst = -1, leftFirst = -1;
  for (int frame = 1; frame < 240; ++frame) {
    if (rightFirst < 0 && std::abs(m.stalks[14].position) > 0.01) rightFirst = frame;
    if (leftFirst < 0 && std::abs(m.leftStalks[4].position) > 0.01) leftFirst = frame;
    stepMarsh(m, 0.5, 0.5, 0.5, kFrame, false, 0, false);
  }
  ASSERT_GE(rightFirst, 0);
  ASSERT_GE(leftFirst, 0);
  // Thirty frames is half a second, so the left stalk must start well after the right one.
  EXPECT_GT(leftFirst - rightFirst, 30) << "about nineteen stages of 0.055 s later";
  // A storm of onsets at full level: the stalks lean hard but never past 0.6.
  for (int frame = 0; frame < 600; ++frame) {
    // An onset on every frame for ten seconds at the highest levels.
    stepMarsh(m, 1.0, 1.0, 0.0, kFrame, true, 200, false);
    for (const PapyrusSpring& s : m.stalks) ASSERT_LE(std::abs(s.position), 0.6);
    for (const PapyrusSpring& s : m.leftStalks) ASSERT_LE(std::abs(s.position), 0.6);
  }
  // The onsets and the tempo of 200 drive the pace above 0.5.
  EXPECT_GT(m.pace, 0.5);
}

TEST(PapyrusMarsh, SilenceSettlesEverythingHome) {
  PapyrusMarsh m = freshMarsh();
  // Fifteen seconds of sound with an onset every quarter second, so that the pace builds and the
  // kingfisher flies.
  for (int frame = 0; frame < 900; ++frame) stepMarsh(m, 0.9, 0.6, 0.4, kFrame, frame % 15 == 0, 130, false);
  ASSERT_GT(m.pace, 0.3);
  ASSERT_GT(std::hypot(m.kingfishers[0].position[0], m.kingfishers[0].position[1]), 1.0) << "it flew";
  const double travelBefore = m.travel;
  double lastWind = m.wind;
  // Two minutes of silence, with the wind checked on every frame and not only at the end.
  for (int frame = 0; frame < 60 * 120; ++frame) {
    stepMarsh(m, 0.0, 0.0, 0.0, kFrame, false, 130, false);
    ASSERT_LE(m.wind, lastWind) << "in silence the wind only decays";
    lastWind = m.wind;
  }
  EXPECT_LT(m.wind, 1e-6);
  EXPECT_LT(std::abs(m.force), 1e-6);
  // Exact zeros mean the springs and the pace are set to rest, not merely brought close to it.
  for (const PapyrusSpring& s : m.stalks) EXPECT_EQ(s.position, 0.0) << "snapped to rest";
  EXPECT_EQ(m.pace, 0.0);
  for (const PapyrusKingfisher& k : m.kingfishers) {
    EXPECT_EQ(k.position[0], 0.0);
    EXPECT_EQ(k.position[1], 0.0);
    EXPECT_NEAR(k.facing, 1.0, 1e-9);
  }
  EXPECT_NE(m.travel, travelBefore) << "the ripples drifted on while the wind fell";
}

TEST(PapyrusMarsh, TheFlockIsFlushedOnceAtATime) {
  PapyrusMarsh m = freshMarsh();
  // Only the first argument differs from the next call, and at level 0 a rise launches nothing.
  stepMarsh(m, 0.0, 0, 0, kFrame, false, 0, true);
  EXPECT_EQ(m.launches, 0u) << "a rise in silence flushes nothing";
  stepMarsh(m, 0.5, 0, 0, kFrame, false, 0, true);
  ASSERT_EQ(m.launches, 1u);
  const PapyrusFlyer first = m.flyers[0];
  for (const PapyrusFlyer& f : m.flyers) {
    EXPECT_EQ(f.active, 1);
    // Every flyer starts near or right of x = 570 and heads left faster than about 69 units a
    // second.
    EXPECT_LT(f.velocity[0], -70.0 + 1);
    EXPECT_GE(f.position[0], 580.0 - 10);
  }
  stepMarsh(m, 0.5, 0, 0, kFrame, false, 0, true);
  EXPECT_EQ(m.launches, 1u) << "not while a flyer is still in the picture";
  int frames = 0;
  // Steps until every flyer has left the picture, failing after a minute of frames (3600).
  while (std::any_of(m.flyers.begin(), m.flyers.end(), [](const PapyrusFlyer& f) { return f.active == 1; })) {
    stepMarsh(m, 0.5, 0, 0, kFrame, false, 0, false);
    ASSERT_LT(++frames, 60 * 60);
  }
  stepMarsh(m, 0.5, 0, 0, kFrame, false, 0, true);
  EXPECT_EQ(m.launches, 2u);
  EXPECT_NE(m.flyers[0].position[0], first.position[0]) << "each launch scatters the flock anew";
  // A fresh marsh must repeat the first launch exactly, so the scatter is seeded and the same on
  // every run.
  PapyrusMarsh again = freshMarsh();
  stepMarsh(again, 0.5, 0, 0, kFrame, false, 0, true);
  EXPECT_EQ(again.flyers[0].position, first.position) << "the first launch is the same on every run";
}

TEST(PapyrusMarsh, WithoutATempoOnlyNewSoundsSetThePace) {
  const auto paceWith = [](double tempo) {
    PapyrusMarsh m = freshMarsh();
    for (int frame = 0; frame < 300; ++frame) stepMarsh(m, 0.5, 0.5, 0.5, kFrame, frame % 20 == 0, tempo, false);
    return m.pace;
  };
  // A tempo of 0, NaN or a negative one must give bit-equal pace, so all three switch the tempo
  // term off.
  EXPECT_EQ(paceWith(0.0), paceWith(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(paceWith(0.0), paceWith(-90.0));
  EXPECT_GT(paceWith(150.0), paceWith(0.0));
}

TEST(PapyrusMarsh, FlightPointsStayInTheirRangesAndFollowTheirCounter) {
  for (std::uint32_t i = 0; i < 3; ++i) {
    const KingfisherRow& row = kKingfisherRows[i];
    PapyrusKingfisher bird;
    int hops = 0;
    for (std::uint64_t counter = 0; counter < 400; ++counter) {
      // The counter is set directly, so each of the 400 points depends only on the counter and the
      // row.
      bird.pathCounter = counter;
      const FlightPoint p = nextFlightPoint(bird, i, 0.3, 0.6);
      ASSERT_GE(p.x, row.xMin);
      ASSERT_LE(p.x, row.xMax);
      ASSERT_GE(p.y, row.yMin);
      ASSERT_LE(p.y, row.yMax);
      // Speed 0.3 marks a hop, which must lie exactly a quarter of the row's reach from the
      // origin.
      ASSERT_TRUE(p.speed == 1.0 || p.speed == 0.3);
      if (p.speed == 0.3) {
        ++hops;
        ASSERT_NEAR(std::hypot(p.x, p.y), row.reach / 4, 1e-9) << "a hop of a quarter reach from home";
      }
      // A second call with the bird as the first call left it must repeat its x.
      const FlightPoint again = nextFlightPoint(bird, i, 0.3, 0.6);
      ASSERT_EQ(again.x, p.x);
    }
    // Over 400 counters the share of hops must come within 0.08 of the row's hop chance.
    EXPECT_NEAR(hops / 400.0, row.hopChance, 0.08) << i;
  }
}

}  // namespace
}  // namespace lum::testing
