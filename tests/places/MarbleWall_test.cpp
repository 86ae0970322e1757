// The marble wall: the run's paths and their sampling, the hop into a cup, how the ear hears silence and
// fresh starts, the seeded start, the doors a returning marble may take, the releases, the seesaw's kicks,
// where each marble lands on the seesaw, and the block and its picture sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "places/vol7/MarbleRun.h"
#include "places/vol7/MarbleWallEar.h"
#include "places/vol7/MarbleWallEffect.h"
#include "places/vol7/MarbleWallState.h"

namespace lum {
namespace {

// The run is built once, as a function-local static, and every test here shares it; the tests only
// read it, so the order they run in does not matter.
const MarbleRun& builtRun() {
  static const MarbleRun run = MarbleRun::build();
  return run;
}

// Counts the points of one kind along a path. The lower path's counts are checked against fixed
// totals, two of which may be one off.
int countKind(const std::vector<RunPoint>& points, std::uint8_t kind) {
  return int(std::count_if(points.begin(), points.end(), [&](const RunPoint& p) { return p.kind == kind; }));
}

// Each path must have about its expected number of points (within one) and its expected length
// (within 2e-3), start at zero along and never step back along its length. The lower path and the
// trap both start at x 0.5 and both end at y -0.86.
TEST(MarbleRun, ThePathsHaveTheirPointsLengthsAndEnds) {
  const MarbleRun& run = builtRun();
  const auto& upper = run.paths[MarbleRun::kUpper];
  const auto& lower = run.paths[MarbleRun::kLower];
  const auto& trap = run.paths[MarbleRun::kTrap];
  struct Case {
    int path;
    std::size_t points;
    double length;
  };
  for (const Case& c : {Case{MarbleRun::kUpper, 626, 3.655}, Case{MarbleRun::kLower, 982, 5.819},
                        Case{MarbleRun::kTrap, 196, 1.170}}) {
    // Sizes are compared as doubles so that EXPECT_NEAR can allow one point more or fewer.
    EXPECT_NEAR(double(run.paths[c.path].size()), double(c.points), 1) << c.path;
    EXPECT_NEAR(run.length(c.path), c.length, 2e-3) << c.path;
    EXPECT_EQ(run.paths[c.path].front().along, 0.0f) << c.path;
    // ASSERT stops at the first step that goes backwards instead of reporting every point after
    // it.
    for (std::size_t i = 1; i < run.paths[c.path].size(); ++i) {
      ASSERT_GE(run.paths[c.path][i].along, run.paths[c.path][i - 1].along) << c.path << " " << i;
    }
  }
  EXPECT_NEAR(countKind(lower, kRail), 282, 1);
  EXPECT_EQ(countKind(lower, kCorkscrew), 566);
  EXPECT_NEAR(countKind(lower, kDrop), 134, 1);
  EXPECT_EQ(countKind(trap, kTrapChute), int(trap.size()));
  // The three doors stand at fixed distances along, the first at zero.
  EXPECT_NEAR(run.doorAt[0], 0, 1e-6);
  EXPECT_NEAR(run.doorAt[1], 0.3058, 1e-3);
  EXPECT_NEAR(run.doorAt[2], 0.6057, 1e-3);
  EXPECT_NEAR(upper.back().x, 0.5, 1e-5);
  EXPECT_NEAR(upper.back().y, 0.30994, 1e-4);
  EXPECT_EQ(lower.front().x, 0.5f) << "both branches start at the junction";
  EXPECT_EQ(trap.front().x, 0.5f);
  EXPECT_NEAR(lower.back().y, -0.86, 1e-6);
  EXPECT_NEAR(trap.back().y, -0.86, 1e-6);
}

// Distances outside a path clamp to its ends. Asking for -1 on the upper path gives its first
// point with along 0, and asking for 100 on the lower path gives its last point at y -0.86.
TEST(MarbleRun, SamplingHoldsTheEndsAndTakesTheNearerPointsKind) {
  const MarbleRun& run = builtRun();
  const RunPoint before = run.sample(MarbleRun::kUpper, -1);
  EXPECT_EQ(before.along, 0.0f);
  EXPECT_EQ(before.x, run.paths[MarbleRun::kUpper].front().x);
  const RunPoint after = run.sample(MarbleRun::kLower, 100);
  EXPECT_EQ(after.along, float(run.length(MarbleRun::kLower)));
  EXPECT_NEAR(after.y, -0.86, 1e-6);
  // The first corkscrew point follows the last rail point: halfway takes the later kind.
  const auto& lower = run.paths[MarbleRun::kLower];
  const auto first = std::find_if(lower.begin(), lower.end(), [](const RunPoint& p) { return p.kind == kCorkscrew; });
  ASSERT_NE(first, lower.end());
  // a and b are the along values of the last rail point and the first corkscrew point. Sampling
  // exactly halfway must report kCorkscrew and sampling at 0.49 of the gap kRail, so a tie goes to
  // the later point.
  const double a = (first - 1)->along, b = first->along;
  EXPECT_EQ(run.sample(MarbleRun::kLower, a + 0.5 * (b - a)).kind, kCorkscrew);
  EXPECT_EQ(run.sample(MarbleRun::kLower, a + 0.49 * (b - a)).kind, kRail);
  // A default MarbleRun has no points on path 0, and sampling it must still give a point with x 0.
  EXPECT_EQ(MarbleRun{}.sample(0, 1).x, 0.0f) << "an empty path samples to zeros";
}

// On both sides, a hop from x 0.84, y -0.6 that has gone 0.127 past marbleHopLength lands at y
// -0.842, at x 1.04 going right and x -0.56 going left. Going 5 past stays at that height, and
// distance zero is still at the start x.
TEST(MarbleRun, AHopEndsInItsCupAtTheLandingHeight) {
  for (const std::int32_t side : {1, -1}) {
    const double length = marbleHopLength(0.84, -0.6, side);
    const HopPoint landed = marbleHopPoint(0.84, -0.6, side, length + 0.127);
    EXPECT_NEAR(landed.y, -0.842, 1e-9) << side;
    EXPECT_EQ(landed.x, side > 0 ? 1.04 : -0.56);
    EXPECT_NEAR(marbleHopPoint(0.84, -0.6, side, length + 5).y, -0.842, 1e-9) << "no further than the cup";
    EXPECT_EQ(marbleHopPoint(0.84, -0.6, side, 0).x, 0.84);
  }
}

// One frame of what the ear is given. By default that is 192 silent bands, no onset or kick,
// section 0 and a sixtieth of a second.
struct Sound {
  std::vector<float> bands = std::vector<float>(192, 0.0f);
  bool onset = false;
  bool kick = false;
  std::int32_t section = 0;
  double dt = 1.0 / 60;
};

void hearOnce(MarbleWallEar& ear, const Sound& s) {
  ear.listen(s.bands.data(), s.bands.size(), s.onset, s.kick, s.section, s.dt);
}

// Sets every band to the same level, 0.3 unless another is given; the other fields keep the quiet
// defaults.
Sound loud(float level = 0.3f) {
  Sound s;
  s.bands.assign(192, level);
  return s;
}

// The first loud frame is fresh, and steady sound after it is not. A loud frame after a second of
// silence is fresh again, and so is a loud frame with an onset.
TEST(MarbleWallEar, SilenceAndFreshStarts) {
  MarbleWallEar ear;
  hearOnce(ear, loud());
  EXPECT_TRUE(ear.playing);
  EXPECT_TRUE(ear.fresh) << "the first sound after the start is fresh";
  hearOnce(ear, loud());
  EXPECT_FALSE(ear.fresh) << "steady sound without onsets is not";
  Sound quiet;
  // Sixty frames of 1/60 second make the full second of silence that takes silence to 1 and
  // playing to false.
  for (int i = 0; i < 60; ++i) hearOnce(ear, quiet);
  EXPECT_FALSE(ear.playing);
  EXPECT_NEAR(ear.silence, 1.0, 1e-9);
  EXPECT_EQ(ear.norm[0], 0);
  hearOnce(ear, loud());
  EXPECT_TRUE(ear.fresh) << "sound after a second of silence";
  Sound onset = loud();
  onset.onset = true;
  hearOnce(ear, onset);
  EXPECT_TRUE(ear.fresh);
  Sound kick = loud();
  kick.kick = true;
  // With dt 0 the kick is not counted, and the fresh flag from the onset frame is cleared.
  kick.dt = 0;
  hearOnce(ear, kick);
  EXPECT_FALSE(ear.kicked) << "a frame of no time only clears the flags";
  EXPECT_FALSE(ear.fresh);
}

// Bands that are missing, not numbers or negative leave the ear not playing and drop the kick. A
// single band of 0.5 is enough for both. In every case the three levels must stay finite.
TEST(MarbleWallEar, BrokenBandsCountNothing) {
  struct Case {
    const char* what;
    std::vector<float> bands;
    bool playing;
  };
  const Case cases[] = {
      {"no bands", {}, false},
      {"NaN and infinite", std::vector<float>(192, NAN), false},
      {"negative", std::vector<float>(192, -1.0f), false},
      {"one band", {0.5f}, true},
  };
  for (const Case& c : cases) {
    MarbleWallEar ear;
    // An empty vector is passed as a null pointer with a count of zero; the kick flag is set in
    // every case.
    ear.listen(c.bands.empty() ? nullptr : c.bands.data(), c.bands.size(), false, true, 0, 0.05);
    EXPECT_EQ(ear.playing, c.playing) << c.what;
    EXPECT_EQ(ear.kicked, c.playing) << c.what;
    for (int g = 0; g < 3; ++g) ASSERT_TRUE(std::isfinite(ear.level[g])) << c.what;
  }
}

// A section event of 1 stays held through 30 frames of section 0. An event of 2 clears the hold
// and sets sectionFlash to nearly 1.
TEST(MarbleWallEar, ASectionEventHoldsUntilTheQuietOne) {
  MarbleWallEar ear;
  Sound s = loud();
  s.section = 1;
  hearOnce(ear, s);
  s.section = 0;
  for (int i = 0; i < 30; ++i) hearOnce(ear, s);
  EXPECT_TRUE(ear.sectionHeld) << "one frame's event holds";
  s.section = 2;
  hearOnce(ear, s);
  EXPECT_FALSE(ear.sectionHeld);
  EXPECT_GT(ear.sectionFlash, 0.99);
}

// After reset with seed 0, marbles 0 to 2 wait at doors 0 to 2, each on the rail at its door's x.
// Marble 3 is queued for door 0, 0.1 above the rail at x -1.3. Reset also sets the ear's
// sinceRelease to 2 and its silence to 1.
TEST(MarbleWallState, WithSeedZeroThreeWaitAndTheFourthQueuesAboveDoorZero) {
  MarbleWallEar ear;
  MarbleWallState state;
  state.reset(ear, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(state.marbles[i].stage, kWaiting);
    EXPECT_EQ(state.marbles[i].door, i);
    EXPECT_EQ(state.marbles[i].y, marbleRail(marbleDoorX(i)));
  }
  EXPECT_EQ(state.marbles[3].stage, kQueued);
  EXPECT_EQ(state.marbles[3].door, 0);
  EXPECT_NEAR(state.marbles[3].y, marbleRail(-1.3) + 0.1, 1e-7);
  EXPECT_FALSE(state.trapOpen);
  EXPECT_EQ(ear.sinceRelease, 2.0);
  EXPECT_EQ(ear.silence, 1.0);
}

TEST(MarbleWallState, AReturningMarbleTakesTheNearestFreeDoor) {
  struct Case {
    std::array<int, 4> stages;
    std::array<int, 4> doors;
    std::int32_t want;
    std::int32_t door;
  };
  // In the first case door 1 is held and 1 is wanted, so doors 0 and 2 are equally near and door 0
  // is chosen. In the second case all three doors are held, which gives -1.
  const Case cases[] = {
      {{kWaiting, kRolling, kRolling, kWaiting}, {1, -1, -1, -1}, 1, 0},  // a tie goes to the lower door
      {{kWaiting, kWaiting, kWaiting, kRolling}, {0, 1, 2, -1}, 3, -1},  // all held
      {{kWaiting, kRolling, kWaiting, kRolling}, {0, -1, 2, -1}, 3, 1},
      {{kRising, kRolling, kRolling, kRolling}, {2, -1, -1, -1}, 3, 1},  // a rising marble holds its door
  };
  for (const Case& c : cases) {
    MarbleWallState state;
    for (int i = 0; i < 4; ++i) {
      state.marbles[i].stage = std::uint8_t(c.stages[i]);
      state.marbles[i].door = c.doors[i];
    }
    EXPECT_EQ(state.nearestFreeDoor(c.want), c.door) << c.want;
  }
  // A queued marble holds its nextDoor. With door 2 held that way and the other marbles rolling, a
  // wish for 2 gets door 1.
  MarbleWallState state;
  state.marbles[0].stage = kQueued;
  state.marbles[0].nextDoor = 2;
  state.marbles[1].stage = state.marbles[2].stage = state.marbles[3].stage = kRolling;
  EXPECT_EQ(state.nearestFreeDoor(2), 1) << "a queued marble's next door is held";
}

// Ten seconds of steady sound release only one marble, on the first, fresh frame. An onset frame
// then releases a second, and a further onset straight after it does not.
TEST(MarbleWallState, TheFirstSoundLetsOneGoAndSteadySoundNoMore) {
  MarbleWallEar ear;
  MarbleWallState state;
  state.reset(ear, 0);
  const MarbleRun& run = builtRun();
  for (int frame = 0; frame < 600; ++frame) {
    hearOnce(ear, loud());
    state.step(ear, run, 1.0 / 60);
  }
  EXPECT_EQ(state.released, 1u) << "fresh only on the first frame";
  Sound onset = loud();
  onset.onset = true;
  hearOnce(ear, onset);
  state.step(ear, run, 1.0 / 60);
  EXPECT_EQ(state.released, 2u);
  hearOnce(ear, onset);
  state.step(ear, run, 1.0 / 60);
  EXPECT_EQ(state.released, 2u) << "two seconds of music between releases";
  // Each refused step, with dt zero, negative or NaN, is compared with this copy: neither marble
  // 0's along nor the seesaw angle may move.
  const MarbleWallState before = state;
  for (const double dt : {0.0, -1.0, double(NAN)}) {
    state.step(ear, run, dt);
    EXPECT_EQ(state.marbles[0].along, before.marbles[0].along) << dt;
    EXPECT_EQ(state.seesawAngle, before.seesawAngle) << dt;
  }
}

// With no marble on the board, a kick sets seesawTarget to nextKickSide × 0.16 and flips
// nextKickSide, so the next kick aims at -side × 0.16.
TEST(MarbleWallState, AKickWithNoRiderTipsTheSeesawToAlternateSides) {
  MarbleWallEar ear;
  MarbleWallState state;
  state.reset(ear, 0);
  const MarbleRun& run = builtRun();
  Sound kick = loud();
  kick.kick = true;
  hearOnce(ear, kick);
  // The side is read before step, because step flips it.
  const std::int32_t side = state.nextKickSide;
  state.step(ear, run, 1.0 / 60);
  EXPECT_NEAR(state.seesawTarget, side * 0.16, 1e-7);
  EXPECT_EQ(state.nextKickSide, -side);
  hearOnce(ear, kick);
  state.step(ear, run, 1.0 / 60);
  EXPECT_NEAR(state.seesawTarget, -side * 0.16, 1e-7) << "a tipped seesaw goes the other way";
}

// A marble leaving the trap chute at along 0 lands near 0.26 on the board. One on the lower path
// at along 5.2 lands near -0.11. Each must be within 0.03.
TEST(MarbleWallState, EachBranchLandsOnItsHalfOfTheSeesaw) {
  struct Case {
    std::uint8_t path;
    double along;
    double u;
  };
  const MarbleRun& run = builtRun();
  for (const Case& c : {Case{MarbleRun::kTrap, 0.0, 0.26}, Case{MarbleRun::kLower, 5.2, -0.11}}) {
    MarbleWallEar ear;
    MarbleWallState state;
    state.reset(ear, 0);
    Marble& m = state.marbles[0];
    m.stage = kRolling;
    m.path = c.path;
    m.along = c.along;
    m.door = -1;
    // The loop ends as soon as the marble stops rolling, so boardAt is read right at landing,
    // within two seconds.
    for (int frame = 0; frame < 120 && m.stage == kRolling; ++frame) state.step(ear, run, 1.0 / 60);
    ASSERT_EQ(m.stage, kOnSeesaw) << int(c.path);
    EXPECT_NEAR(m.boardAt, c.u, 0.03) << int(c.path);
  }
}

TEST(MarbleWallBlock, ThePixelSizeFitsTheSceneAndEachMarbleSaysWhereItIs) {
  MarbleWallEffect place;
  struct Size {
    float w, h, pixel;
  };
  // fillBlock's third value is 2.18/1080 at 1920×1080 and 3.32/1080 at 1080×1920. A zero size
  // gives 3.32.
  for (const Size& s : {Size{1920, 1080, 2.18f / 1080}, Size{1080, 1920, 3.32f / 1080}, Size{0, 0, 3.32f}}) {
    EXPECT_NEAR(place.fillBlock(s.w, s.h)[2], s.pixel, 1e-7) << s.w;
  }
  struct Case {
    std::uint8_t stage;
    std::uint8_t kind;
    double z;
    float where;
  };
  // A rolling marble's place depends on its point kind and, on a corkscrew, on z: -0.5 gives 1 and
  // 0.5 gives 5. The unknown stage 9 gives 5, the same as rolling on a rail.
  const Case cases[] = {{kWaiting, 0, 0, 2},      {kRising, 0, 0, 2},        {kRolling, kTrapChute, 0, 3},
                        {kRolling, kCorkscrew, -0.5, 1}, {kRolling, kCorkscrew, 0.5, 5}, {kRolling, kRail, 0, 5},
                        {kOnSeesaw, 0, 0, 5},    {kHopping, 0, 0, 4},       {kInCup, 0, 0, 0},
                        {kQueued, 0, 0, 6},      {9, 0, 0, 5}};
  for (const Case& c : cases) {
    Marble m;
    m.stage = c.stage;
    m.kind = c.kind;
    m.z = c.z;
    EXPECT_EQ(marbleWhere(m), c.where) << int(c.stage) << " " << int(c.kind) << " " << c.z;
  }
}

}  // namespace
}  // namespace lum
