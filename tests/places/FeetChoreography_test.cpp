// The band's frames: strollers in quiet, a band of five after a second of sound, everybody off after three
// seconds of silence, the formation's pace, and the gum strand on a settled band.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "places/vol2/FeetBand.h"

namespace lum {
namespace {

// Frames here are a thirtieth of a second, so frames(8, ...) runs lround(8 × 30) = 240 frames.
constexpr double kFrame = 1.0 / 30.0;

struct BandRun {
  // The seed is fixed, so stroller counts, entry times and the walker chosen for the gum repeat on
  // every run.
  FeetBand band{20260917, 0};
  FeetBandInput input{};
  BandRun() { input.aspect = 16.0f / 9.0f; }
  void frames(double seconds, bool sounding, double beatsPerSecond = 2.0) {
    for (int i = 0; i < static_cast<int>(std::lround(seconds / kFrame)); ++i) frame(sounding, beatsPerSecond);
  }
  void frame(bool sounding, double beatsPerSecond = 2.0, bool swell = false, bool section = false) {
    input.time += kFrame;
    input.dt = kFrame;
    // Beats advance only while sounding, so the beat clock counts sounding time alone.
    input.beats += sounding ? beatsPerSecond * kFrame : 0;
    input.sounding = sounding;
    input.swell = swell;
    input.sectionChange = section;
    input.levelDb = -20;
    band.step(input);
  }
};

// Walkers appear after more than 0.45 s and by 0.55 s of quiet. Over the next 90 s, no more than
// three may be active on any frame. For each id, the centre x on its first and latest active
// frames is kept.
TEST(FeetChoreography, QuietStrollersCrossFromEdgeToEdgeAFewAtATime) {
  BandRun run;
  run.frames(0.45, false);
  EXPECT_EQ(run.band.activeWalkers(), 0u);
  run.frames(0.1, false);
  EXPECT_EQ(run.band.activeWalkers(), 1u);  // the first stroller at half a second
  std::map<std::int32_t, std::pair<double, double>> firstAndLastX;
  for (int i = 0; i < 90 * 30; ++i) {
    run.frame(false);
    EXPECT_LE(run.band.activeWalkers(), 3u);
    for (const FeetWalker& w : run.band.walkers()) {
      if (!w.active) continue;
      const double x = (w.feet[0].x + w.feet[1].x) / 2;
      // try_emplace stores x as both first and last only on a new id. The assignment then moves
      // the last value forward on every later frame.
      firstAndLastX.try_emplace(w.id, x, x).first->second.second = x;
    }
  }
  EXPECT_GE(firstAndLastX.size(), 10u);
  int crossed = 0;
  for (const auto& [id, xs] : firstAndLastX) {
    const double edge = std::abs(xs.first);
    EXPECT_GT(edge, 0.8) << id;  // entered at an edge of the floor
    // A walker counts as crossed when it ended on the other side of x 0 from where it entered, and
    // within 0.4 of the mirror of its entry edge.
    if (xs.first * xs.second < 0 && std::abs(xs.second) > edge - 0.4) crossed += 1;
  }
  EXPECT_GE(crossed, static_cast<int>(firstAndLastX.size()) - 3);  // all but those still walking crossed over
  EXPECT_EQ(run.band.state(), FeetState::strolling);
}

// Sound gathers the band after more than 0.9 s and by 1.1 s. After 20 s every member's feet centre
// on its slot pose to 1e-6. A 2.5 s silence broken by sound keeps the band, a 3.1 s silence starts
// dispersing, and within 30 s more the band is strolling again.
TEST(FeetChoreography, SoundGathersABandOfFiveAndLongSilenceSendsItOff) {
  BandRun run;
  run.frames(8, false);
  const std::size_t strollers = run.band.activeWalkers();
  EXPECT_GE(strollers, 1u);
  run.frames(0.9, true);
  EXPECT_EQ(run.band.state(), FeetState::strolling);
  run.frames(0.2, true);
  EXPECT_EQ(run.band.state(), FeetState::band);
  EXPECT_EQ(run.band.bandMembers(), 5u);
  run.frames(20, true);
  EXPECT_EQ(run.band.busyMembers(), 0u);  // settled in their slots
  for (const FeetWalker& w : run.band.walkers()) {
    if (w.active && w.role == FeetRole::member) {
      const FeetWaypoint slot = FeetBand::slotPose(run.band.formation(), w.slot);
      EXPECT_NEAR((w.feet[0].x + w.feet[1].x) / 2, slot.x, 1e-6);
      EXPECT_NEAR((w.feet[0].depth + w.feet[1].depth) / 2, slot.depth, 1e-6);
    }
  }
  run.frames(2.5, false);
  run.frames(0.5, true);
  EXPECT_EQ(run.band.state(), FeetState::band);  // a short silence keeps the band
  run.frames(3.1, false);
  EXPECT_EQ(run.band.state(), FeetState::dispersing);
  run.frames(30, false);
  EXPECT_EQ(run.band.state(), FeetState::strolling);
}

// A bar is counted as four beats, so at 2 beats per second a bar lasts 2 s. The section flag is
// raised only on the frame within half a frame of 2 s after gathering. The formation must change
// exactly once in each case.
TEST(FeetChoreography, TheArcTurnsIntoTheLineWithinSixteenBarsAndNoSoonerThanEight) {
  struct Case {
    const char* name;
    double sectionAtSeconds;  // < 0: no section change
    double earliestBars, latestBars;
  };
  const Case cases[] = {
      {"steady music", -1, 16, 17},
      {"a section change asks for the line", 2, 8, 9},
  };
  for (const Case& c : cases) {
    BandRun run;
    run.frames(1.05, true);
    ASSERT_EQ(run.band.state(), FeetState::band) << c.name;
    const double gathered = run.input.beats;
    double changedAt = -1;
    for (int i = 0; i < 60 * 30 && changedAt < 0; ++i) {
      const bool section = c.sectionAtSeconds >= 0 && std::abs(run.input.time - 1.05 - c.sectionAtSeconds) < kFrame / 2;
      run.frame(true, 2.0, false, section);
      if (run.band.formation() == FeetFormation::line) changedAt = run.input.beats;
    }
    ASSERT_GE(changedAt, 0) << c.name;
    // For example, 32 beats after gathering gives 8 bars.
    const double bars = (changedAt - gathered) / 4;
    EXPECT_GE(bars, c.earliestBars) << c.name;
    EXPECT_LE(bars, c.latestBars) << c.name;
    EXPECT_EQ(run.band.formationChanges(), 1u) << c.name;
  }
}

// The gum is started on a settled band. Its spot lies 0.09 × scale ahead of the chosen foot along
// its heading, with radius 0.03 × scale. Over 19 s, with a swell every 20th frame, the spot stays
// shown throughout. The strand's height stays inside (1e-4, 0.13).
TEST(FeetChoreography, GumStrandStretchesFromTheBlobAndSnaps) {
  BandRun run;
  run.frames(20, true);
  ASSERT_EQ(run.band.busyMembers(), 0u);
  run.band.startStrand(run.input);
  const FeetStrand started = run.band.strand();
  ASSERT_GE(started.walker, 0);
  const FeetWalker& stuck = run.band.walkers()[static_cast<std::size_t>(started.walker)];
  const FeetWaypoint& foot = stuck.feet[static_cast<std::size_t>(started.foot)];
  EXPECT_NEAR(started.spotX, foot.x + 0.09 * stuck.scale * std::cos(foot.heading), 1e-5);
  EXPECT_NEAR(started.spotDepth, foot.depth + 0.09 * stuck.scale * std::sin(foot.heading), 1e-5);
  EXPECT_NEAR(started.spotRadius, 0.03 * stuck.scale, 1e-6);
  const double startTime = run.input.time;
  int shown = 0;
  bool snapped = false;
  for (int i = 0; i < 19 * 30; ++i) {
    run.frame(true, 2.0, i % 20 == 0);  // swells make the shoes hop
    const FeetStrand& s = run.band.strand();
    ASSERT_TRUE(s.spotShown);
    if (s.strandShown) {
      shown += 1;
      EXPECT_FALSE(snapped) << "a snapped strand came back";
      EXPECT_GT(s.topHeight, 1e-4f);
      EXPECT_LT(s.topHeight, 0.13f);
      // Thickness falls linearly with height, from 0.007 × scale at the floor to 30% of that at
      // 0.13. A height of 0.065 gives 0.007 × scale × 0.65.
      EXPECT_NEAR(s.thickness, 0.007 * stuck.scale * (1 - 0.7 * s.topHeight / 0.13), 1e-6);
    }
    // Once the walker is unstuck before the 18 s mark, the strand counts as snapped and must never
    // be shown again.
    if (!s.stuck && run.input.time < startTime + 18) snapped = true;
  }
  EXPECT_GT(shown, 0);
  EXPECT_TRUE(snapped);
  run.frames(1.2, true);
  EXPECT_FALSE(run.band.strand().spotShown);  // the blob goes 20 s after the start
  EXPECT_EQ(run.band.strand().walker, -1);
}

TEST(FeetChoreography, TheBlobGoesWhenItsWalkerLeavesTheFloor) {
  BandRun run;
  run.frames(20, true);
  run.band.startStrand(run.input);
  const std::size_t index = static_cast<std::size_t>(run.band.strand().walker);
  // 3.1 s of silence starts dispersal. The loop then waits up to 30 s for the gum's walker to
  // leave, with the spot shown on every frame until it does.
  run.frames(3.1, false);
  for (int i = 0; i < 30 * 30 && run.band.walkers()[index].active; ++i) {
    EXPECT_TRUE(run.band.strand().spotShown);
    run.frame(false);
  }
  ASSERT_FALSE(run.band.walkers()[index].active);
  EXPECT_FALSE(run.band.strand().spotShown);
}

}  // namespace
}  // namespace lum
