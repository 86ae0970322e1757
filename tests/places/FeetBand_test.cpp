// The Dancing band's floor and walkers: the floor's width and band slots, placing walkers (full floor, default
// kinds, colours from their kind's lists, sizes), and their footsteps: planned footfalls to a target, steps
// landing on whole beats or at the free pace, a step cut off by silence, and the tapping spring.
#include "places/vol2/FeetBand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace lum {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kFrame = 1.0 / 60.0;

// The expected half-widths are for a 16:9 aspect at three depths, each to within 1e-6. The deepest
// case, 1.38, is the depth the middle slot sits at in the slot test below.
TEST(FeetBandFloor, HalfWidthGrowsWithDepthAboveItsLowerBound) {
  struct Case {
    double depth, halfWidth;
  };
  for (const Case& c : {Case{0.0, 0.8644957}, Case{0.9, 1.2786804}, Case{1.38, 1.6526080}}) {
    EXPECT_NEAR(FeetBand::floorHalfWidth(c.depth, 16.0f / 9.0f), c.halfWidth, 1e-6) << c.depth;
  }
}

TEST(FeetBandFloor, MiddleSlotIsTheSameInBothFormationsAndTheArcFacesItsCentre) {
  for (FeetFormation f : {FeetFormation::line, FeetFormation::arc}) {
    const FeetWaypoint p = FeetBand::slotPose(f, 2);
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.depth, 1.38, 1e-12);
    EXPECT_NEAR(p.heading, -2.0707963267948966, 1e-12);
  }
  // Each arc slot must lie exactly 1.6 from the point (0, 1.38 - 1.6), with its heading plus 0.5
  // wrapping onto the bearing to that point. Line slots are spaced 0.33 in x about slot 2, so slot
  // 0 is at -0.66 and slot 4 at 0.66.
  for (std::int32_t slot = 0; slot < 5; ++slot) {
    const FeetWaypoint arc = FeetBand::slotPose(FeetFormation::arc, slot);
    const double toCentreX = 0 - arc.x, toCentreDepth = (1.38 - 1.6) - arc.depth;
    EXPECT_NEAR(std::hypot(toCentreX, toCentreDepth), 1.6, 1e-9) << slot;
    EXPECT_NEAR(feetWrap(arc.heading + 0.5 - std::atan2(toCentreDepth, toCentreX)), 0, 1e-9) << slot;
    const FeetWaypoint line = FeetBand::slotPose(FeetFormation::line, slot);
    EXPECT_NEAR(line.x, 0.33 * (slot - 2), 1e-12);
  }
}

TEST(FeetBandWalkers, FullFloorRefusesWithoutDrawingOrCounting) {
  FeetBand band(5, 0), twin(5, 0);
  for (std::size_t i = 0; i < kFeetMostWalkers; ++i) {
    ASSERT_NE(band.addWalker(0, 1, 0, 4), nullptr);
    ASSERT_NE(twin.addWalker(0, 1, 0, 4), nullptr);
  }
  // Only band is asked once it is full; twin never sees a refusal.
  EXPECT_EQ(band.addWalker(0, 1, 0, -1), nullptr);
  // Freeing slot 3 in both bands gives the next add a place to go.
  band.walker(3).active = false;
  twin.walker(3).active = false;
  const FeetWalker* again = band.addWalker(0, 1, 0, 1);
  const FeetWalker* twins = twin.addWalker(0, 1, 0, 1);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again, &band.walkers()[3]);  // the freed slot is reused
  EXPECT_EQ(again->id, 13);
  EXPECT_EQ(again->colourA, twins->colourA);  // the refusal drew nothing
  EXPECT_EQ(again->scale, twins->scale);
}

// With kind -1 the band chooses kinds in turn over 0 to 4, starting at (kindOffset + 1) mod 5.
// Offset 0 starts at 1, offset 3 at 4, and offset 7 at 8 mod 5 = 3, then cycles 3, 4, 0, 1, 2.
TEST(FeetBandWalkers, DefaultKindsTakeTurnsFromTheKindOffset) {
  struct Case {
    std::uint32_t kindOffset;
    std::vector<std::int32_t> kinds;
  };
  for (const Case& c : {Case{0, {1, 2, 3, 4, 0, 1}}, Case{3, {4, 0, 1, 2, 3, 4}}, Case{7, {3, 4, 0, 1, 2, 3}}}) {
    FeetBand band(1, c.kindOffset);
    for (std::int32_t expected : c.kinds) EXPECT_EQ(band.addWalker(0, 1, 0, -1)->kind, expected) << c.kindOffset;
  }
}

// Each kind fixes a scale range and which of colour slots B and C are filled. An unfilled slot
// equals a default-built FeetColour. Kind 6 draws no size, always 0.62, and has a fixed colour B.
TEST(FeetBandWalkers, ColoursAndSizesFollowTheKind) {
  struct Case {
    std::int32_t kind;
    double smallest, largest;
    bool takesB, takesC;
  };
  const Case cases[] = {{0, 0.95, 1.07, false, false}, {1, 0.95, 1.07, true, true}, {2, 0.9, 1.02, true, false},
                        {3, 0.9, 1.02, true, true},    {4, 0.95, 1.07, false, false}, {5, 0.95, 1.07, true, true},
                        {6, 0.62, 0.62, true, false}};
  const FeetColour none{};
  for (const Case& c : cases) {
    // Forty seeds per kind sample many random outcomes, so the bounds are checked over a spread of
    // draws rather than one.
    for (std::uint32_t seed = 0; seed < 40; ++seed) {
      FeetBand band(seed, 0);
      const FeetWalker& w = *band.addWalker(0.2, 1.1, 0.3, c.kind);
      EXPECT_GE(w.scale, c.smallest) << c.kind;
      EXPECT_LE(w.scale, c.largest) << c.kind;
      EXPECT_NE(w.colourA, none) << c.kind;
      EXPECT_EQ(w.colourB != none, c.takesB) << c.kind;
      EXPECT_EQ(w.colourC != none, c.takesC) << c.kind;
      if (c.kind == 1 || c.kind == 3) {
        EXPECT_NE(w.colourB, w.colourA);  // the stitching shows on the boot
        EXPECT_NE(w.colourC, w.colourB);
      }
      if (c.kind == 6) {
        EXPECT_EQ(w.colourB, (FeetColour{0.94f, 0.93f, 0.89f}));
      }
    }
  }
}

TEST(FeetBandWalkers, FeetStandEitherSideOfTheCentre) {
  FeetBand band(2, 0);
  // Kind 6 always has scale 0.62. Facing pi/2, along depth, the feet sit apart in x by 0.09 × 0.62
  // = 0.0558 on each side of x 0.2, and both feet share depth and heading.
  const FeetWalker& w = *band.addWalker(0.2, 1.1, kPi / 2, 6);
  const double h = 0.09 * 0.62;
  EXPECT_NEAR(w.feet[0].x, 0.2 + h, 1e-12);  // facing into the picture, the right foot is at larger x
  EXPECT_NEAR(w.feet[0].depth, 1.1, 1e-12);
  EXPECT_NEAR(w.feet[1].x, 0.2 - h, 1e-12);
  EXPECT_EQ(w.feet[1].heading, kPi / 2);
}

// A walker of scale 1 standing at (0, 1) facing along x.
struct StepFixture {
  FeetBand band{11, 0};
  FeetWalker& w;
  FeetBandInput input{};
  // The scale and feet are reset after addWalker, so the plans and stances below do not depend on
  // the random size drawn for the walker.
  StepFixture() : w(*band.addWalker(0, 1, 0, 4)) {
    w.scale = 1;
    w.feet = {feetStance(0, 1, 0, 1, 0), feetStance(1, 1, 0, 1, 0)};
  }

  // Runs frames until every footfall has landed; records each landing's clock (beats or seconds).
  std::vector<double> walk(double beatsPerSecond, bool sounding, int mostFrames = 6000) {
    std::vector<double> landings;
    input.sounding = sounding;
    // The loop runs while steps remain or a foot is in the air. mostFrames caps it, so a plan that
    // never finishes fails on the counts instead of hanging.
    for (int i = 0; i < mostFrames && (!w.steps.empty() || w.lifted[0] || w.lifted[1]); ++i) {
      input.time += kFrame;
      input.dt = kFrame;
      input.beats += beatsPerSecond * kFrame;
      // The lifted flags are copied before advancing, so a landing is seen as a foot going from
      // lifted to down within this frame.
      const auto before = w.lifted;
      FeetBand::advanceFeet(w, input);
      for (int f = 0; f < 2; ++f) {
        // Landings are recorded in beats while sounding and in seconds in silence, matching the
        // clock each pace is measured on.
        if (before[f] && !w.lifted[f]) landings.push_back(sounding ? input.beats : input.time);
      }
    }
    return landings;
  }
};

// Each case gives the expected footfall count and which foot moves first. Consecutive footfalls
// must alternate feet. After walking, both feet must match feetStance at the target to 1e-9 in x,
// depth and wrapped heading.
TEST(FeetBandSteps, FootfallsBringTheWalkerToItsTarget) {
  struct Case {
    const char* name;
    FeetWaypoint target;
    std::size_t footfalls;
    std::int32_t firstFoot;  // -1: the feet are as near as rounding makes them
  };
  const Case cases[] = {
      {"already there", {0, 1, 0}, 0, 0},
      {"half a turn on the spot", {0, 1, kPi}, 8, -1},
      {"half a turn a little off the spot, then closing up", {0, 1.01, kPi}, 10, -1},
      {"one stride ahead", {0.5, 1, 0}, 2, 0},
      // the stride's heading is 0.02 off the target's, too little to turn, so the feet close up facing it
      {"one stride ahead, the right foot nearer", {0.5, 0.99, 0}, 4, 1},
      {"five strides ahead", {1.8, 1, 0}, 6, 0},
      {"a stride to the side and turn back", {0, 1.5, 0}, 10, 0},
  };
  for (const Case& c : cases) {
    StepFixture fixture;
    FeetBand::planSteps(fixture.w, c.target);
    ASSERT_EQ(fixture.w.steps.size(), c.footfalls) << c.name;
    if (c.footfalls == 0) continue;
    if (c.firstFoot >= 0) {
      EXPECT_EQ(fixture.w.steps.front().foot, c.firstFoot) << c.name;
    }
    for (std::size_t i = 1; i < fixture.w.steps.size(); ++i) {
      EXPECT_NE(fixture.w.steps[i].foot, fixture.w.steps[i - 1].foot) << c.name << " footfall " << i;
    }
    // Zero beats per second and silence make every step go at the free pace.
    fixture.walk(0, false);
    for (std::int32_t foot = 0; foot < 2; ++foot) {
      const FeetWaypoint stance = feetStance(foot, 1, c.target.x, c.target.depth, c.target.heading);
      EXPECT_NEAR(fixture.w.feet[foot].x, stance.x, 1e-9) << c.name;
      EXPECT_NEAR(fixture.w.feet[foot].depth, stance.depth, 1e-9) << c.name;
      EXPECT_NEAR(feetWrap(fixture.w.feet[foot].heading - stance.heading), 0, 1e-9) << c.name;
    }
  }
}

TEST(FeetBandSteps, AHalfTurnGoesInFourQuarterTurns) {
  StepFixture fixture;
  // The plan turns by pi in pairs of footfalls, each pair a quarter turn further. Integer division
  // i / 2 pairs them: steps 0 and 1 face pi/4, steps 2 and 3 face pi/2, and steps 6 and 7 face pi.
  FeetBand::planSteps(fixture.w, {0, 1, kPi});
  ASSERT_EQ(fixture.w.steps.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_NEAR(fixture.w.steps[i].pose.heading, kPi / 4 * static_cast<double>(i / 2 + 1), 1e-12) << i;
  }
}

// At 2 beats per second, each of the six landings must fall within two frames after a whole beat,
// and no two landings may share a beat.
TEST(FeetBandSteps, WithMusicFeetLandOnWholeBeatsOnePerBeat) {
  StepFixture fixture;
  FeetBand::planSteps(fixture.w, {1.8, 1, 0});
  const std::vector<double> landings = fixture.walk(2.0, true);
  ASSERT_EQ(landings.size(), 6u);
  for (std::size_t i = 0; i < landings.size(); ++i) {
    EXPECT_LT(landings[i] - std::floor(landings[i]), 2.0 * kFrame + 1e-9) << i;  // the frame after the beat
    if (i > 0) {
      EXPECT_GE(std::floor(landings[i]) - std::floor(landings[i - 1]), 1.0) << i;
    }
  }
}

TEST(FeetBandSteps, SilenceCutsAStepShortThenFeetGoAtTheFreePace) {
  StepFixture fixture;
  FeetBand::planSteps(fixture.w, {1.8, 1, 0});
  // Starting at beat 0.1 with sound, the first lift aims at beat 1. Silence then begins at the
  // next walk frame, cutting that step short.
  fixture.input.beats = 0.1;
  fixture.input.sounding = true;
  FeetBand::advanceFeet(fixture.w, fixture.input);  // the first foot lifts, to land on beat 1
  ASSERT_TRUE(fixture.w.lifted[0]);
  const double stopped = fixture.input.time;
  const std::vector<double> landings = fixture.walk(2.0, false);
  ASSERT_EQ(landings.size(), 6u);
  // The cut step lands within a third of a second, plus a frame, of the moment sound stopped. The
  // next step takes a third of a second, and each later step takes 5/9 s, within frame tolerances.
  EXPECT_LE(landings[0] - stopped, 1.0 / 3 + kFrame);
  EXPECT_NEAR(landings[1] - landings[0], 1.0 / 3, 2 * kFrame);  // the first free step takes a third of a second
  for (std::size_t i = 2; i < landings.size(); ++i) {
    EXPECT_GE(landings[i] - landings[i - 1], 5.0 / 9 - kFrame) << i;
    EXPECT_LE(landings[i] - landings[i - 1], 5.0 / 9 + 2 * kFrame) << i;
  }
}

// The spring starts at 0 and is stepped 180 times; "rises" means tapPos ends above 0.9. Only the
// first case has band state, the member role, sound and dt above 0 all together. standsStill must
// be true exactly when the spring stayed down.
TEST(FeetBandSteps, TappingSpringRisesOnlyForStillBandMembersInMusicAndNotWithoutTime) {
  struct Case {
    const char* name;
    FeetState state;
    FeetRole role;
    bool sounding;
    double dt;
    bool rises;
  };
  const Case cases[] = {
      {"band member in music", FeetState::band, FeetRole::member, true, kFrame, true},
      {"no time passes", FeetState::band, FeetRole::member, true, 0, false},
      {"silence", FeetState::band, FeetRole::member, false, kFrame, false},
      {"stroller", FeetState::band, FeetRole::stroller, true, kFrame, false},
      {"band not formed", FeetState::strolling, FeetRole::member, true, kFrame, false},
  };
  for (const Case& c : cases) {
    StepFixture fixture;
    fixture.band.setState(c.state);
    fixture.w.role = c.role;
    fixture.input.sounding = c.sounding;
    fixture.input.dt = c.dt;
    double highest = 0;
    for (int i = 0; i < 180; ++i) {
      fixture.band.springTap(fixture.w, fixture.input);
      highest = std::max(highest, fixture.w.tapPos);
    }
    EXPECT_EQ(fixture.w.tapPos > 0.9, c.rises) << c.name;
    EXPECT_LE(highest, 1.0) << c.name;  // critically damped: no overshoot
    EXPECT_EQ(FeetBand::standsStill(fixture.w), !c.rises) << c.name;
  }
}

}  // namespace
}  // namespace lum
