// The spats' visit: only when allowed, in from the left at the next whole beat, the dance's end after a section
// change (not before 8 beats) or when the band stops, out at the other edge and back in from there; a paused
// frame poses from the beat without moving the smoothers; a beat position that jumps back poses the first moment.
#include "places/vol2/FeetSpats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 30.0;

struct SpatsRun {
  FeetSpats spats;
  FeetSpatsInput input{};
  SpatsRun() {
    spats.allow(true);
    input.aspect = 16.0 / 9.0;
    input.bandSounding = true;
  }
  void frames(double beats, double beatsPerSecond = 2.0) {
    const int count = static_cast<int>(std::lround(beats / beatsPerSecond / kFrame));
    for (int i = 0; i < count; ++i) frame(beatsPerSecond);
  }
  void frame(double beatsPerSecond = 2.0, bool section = false) {
    input.clock += kFrame;
    input.dt = kFrame;
    input.beats += beatsPerSecond * kFrame;
    input.section = section;
    spats.step(input);
  }
};

TEST(FeetSpats, OnlyTheSettingOneLetsThemCome) {
  struct Case {
    const char* value;
    bool allows;
  };
  const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"2", false},  {"yes", false},
                        {"11", false},    {"-1", false}, {"1", true}, {"  1", true}, {"+1", true},
                        {"1x", true},     {"01", true}};
  for (const Case& c : cases) EXPECT_EQ(spatsSettingAllows(c.value), c.allows) << (c.value ? c.value : "unset");
}

TEST(FeetSpats, StayAwayUnlessAllowedAndTheBandSounds) {
  struct Case {
    const char* name;
    bool allowed, bandSounding;
    FeetSpatsState state;
  };
  for (const Case& c : {Case{"allowed, band sounding", true, true, FeetSpatsState::walkingIn},
                        Case{"not allowed", false, true, FeetSpatsState::away},
                        Case{"band silent", true, false, FeetSpatsState::away}}) {
    SpatsRun run;
    run.spats.allow(c.allowed);
    run.input.bandSounding = c.bandSounding;
    run.input.beats = 3.3;
    run.frame();
    EXPECT_EQ(run.spats.state(), c.state) << c.name;
    EXPECT_EQ(run.spats.poses().size(), c.state == FeetSpatsState::away ? 0u : 2u) << c.name;
  }
}

TEST(FeetSpats, FirstVisitComesInFromTheLeftAtTheNextWholeBeat) {
  SpatsRun run;
  run.input.beats = 3.3;
  run.frame();
  EXPECT_EQ(run.spats.start(), 4.0);
  EXPECT_EQ(run.spats.walkBeats(), 8);  // 1.279 m in side steps of 0.16 m
  const auto& poses = run.spats.poses();
  ASSERT_EQ(poses.size(), 2u);
  EXPECT_LT(poses[0].x, -1.2f);
  EXPECT_EQ(poses[0].kind, 7);
  EXPECT_EQ(poses[0].id, -65536);
  EXPECT_EQ(poses[1].id, -65535);
  EXPECT_EQ(poses[1].left, 1);
  run.frames(9);  // the walk ends at beat 12
  EXPECT_EQ(run.spats.state(), FeetSpatsState::dancing);
  EXPECT_NEAR(0.5f * (run.spats.poses()[0].x + run.spats.poses()[1].x), 0.0f, 0.05f);
}

TEST(FeetSpats, TheDanceEndsAfterASectionOrWhenTheBandStops) {
  struct Case {
    const char* name;
    double sectionAfter;  // beats into the dance; < 0 none
    double silentAfter;   // beats into the dance the band stops; < 0 never
    double exitAfter;     // beats into the dance by which the exit is set, then ceil(beats) + 1
  };
  const Case cases[] = {
      {"a section after 3 beats waits for 8", 3, -1, 8},
      {"a section after 10 beats ends it at once", 10, -1, 10},
      {"no section: 32 beats at most", -1, -1, 32},
      {"the band stops after 5 beats", -1, 5, 5},
  };
  for (const Case& c : cases) {
    SpatsRun run;
    run.frame();
    while (run.spats.state() != FeetSpatsState::dancing) run.frame();
    const double danceStart = run.spats.start();
    bool sectionSent = false;
    while (run.spats.exitBeat() < 0 && run.input.beats < danceStart + 40) {
      const double into = run.input.beats + 2 * kFrame - danceStart;
      const bool section = c.sectionAfter >= 0 && !sectionSent && into >= c.sectionAfter;
      sectionSent = sectionSent || section;
      if (c.silentAfter >= 0 && into >= c.silentAfter) run.input.bandSounding = false;
      run.frame(2.0, section);
    }
    const double into = run.input.beats - danceStart;
    EXPECT_GE(into, c.exitAfter - 1e-9) << c.name;
    EXPECT_LT(into, c.exitAfter + 3 * kFrame) << c.name;
    EXPECT_EQ(run.spats.exitBeat(), std::ceil(run.input.beats) + 1) << c.name;
  }
}

TEST(FeetSpats, TheyLeaveByTheOtherEdgeAndComeBackFromIt) {
  SpatsRun run;
  run.frame();
  while (run.spats.state() != FeetSpatsState::walkingOut) run.frame();
  while (run.spats.state() == FeetSpatsState::walkingOut) run.frame();
  EXPECT_EQ(run.spats.visits(), 1u);
  EXPECT_EQ(run.spats.side(), 1.0);
  run.frames(4);
  EXPECT_EQ(run.spats.state(), FeetSpatsState::away);  // a second visit waits for a section change
  run.frame(2.0, true);
  ASSERT_EQ(run.spats.state(), FeetSpatsState::walkingIn);
  EXPECT_GT(run.spats.poses()[0].x, 1.2f);
}

TEST(FeetSpats, APausedFramePosesFromTheBeatButHoldsTheSmoothers) {
  SpatsRun run;
  run.frame();
  run.frames(12);  // dancing
  run.input.kick = true;
  run.input.dt = 0;
  run.input.beats += 0.25;
  run.spats.step(run.input);
  const auto paused = run.spats.poses();
  run.input.kick = false;
  run.spats.step(run.input);
  EXPECT_EQ(run.spats.poses()[0].toeLift, paused[0].toeLift);  // the kick's cascade did not move
  run.input.beats += 0.25;
  run.spats.step(run.input);
  EXPECT_NE(run.spats.poses()[0].heelLift + run.spats.poses()[1].heelLift,
            paused[0].heelLift + paused[1].heelLift);  // the taps follow the beat
}

TEST(FeetSpats, ABeatJumpingBackPosesTheStatesFirstMomentAndNonNumbersChangeNothing) {
  SpatsRun run;
  run.frame();
  run.frames(3);
  run.input.beats = run.spats.start() - 2;
  run.input.dt = 0;
  run.spats.step(run.input);
  const auto back = run.spats.poses();
  ASSERT_EQ(back.size(), 2u);
  // at the walk's first moment both shoes stand at the left edge, turned 0.3 toward the way they walk
  const double heading = 0.3 - std::numbers::pi / 2;
  EXPECT_NEAR(back[0].heading, heading, 1e-6);
  const double edge = FeetBand::floorHalfWidth(0.9, 16.0f / 9.0f);
  EXPECT_NEAR(back[0].x, -edge + 0.0629 * std::sin(heading) - 0.0592 * std::cos(heading), 1e-5);
  run.input.beats = std::numeric_limits<double>::quiet_NaN();
  run.spats.step(run.input);
  EXPECT_EQ(run.spats.poses()[0].x, back[0].x);
  EXPECT_EQ(run.spats.poses()[1].x, back[1].x);
}

}  // namespace
}  // namespace lum
