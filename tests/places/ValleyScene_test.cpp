// The valley's moving parts stepped together: the settings' shader names and cloud phase, the run's start with
// and without fixed seeds, the clouds following the beat clock, the planes as the animals see them only by day,
// and the balloon sky made for the picture's width and stepped only at dawn.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "hearing/Hearing.h"
#include "places/vol4/ValleyScene.h"

namespace lum {
namespace {

// Builds a frame's hearing with only the beat clock, a thirtieth-second step, the aspect and the
// pause set; every other field keeps its default.
Hearing heardAt(double beats, float aspect = 16.0f / 9, bool paused = false) {
  Hearing hearing;
  hearing.beats = beats;
  hearing.dt = 1.0 / 30;
  hearing.aspect = aspect;
  hearing.paused = paused;
  return hearing;
}

TEST(ValleySettings, DawnShaderNamesAndTheCloudPhaseText) {
  EXPECT_EQ(valley::shaderName(0, "valleySkyFragment"), "valleySkyFragment");
  // Mode 1 appends Dawn to the name, while mode 0 leaves it as given.
  EXPECT_EQ(valley::shaderName(1, "valleySkyFragment"), "valleySkyFragmentDawn");
  const struct {
    const char* text;
    double phase;
  } cases[] = {
      {nullptr, 0}, {"", 0}, {"clouds", 0}, {"1e999", 0}, {"nan", 0}, {"-inf", 0},
      {"12.5", 12.5}, {"12.5km", 12.5}, {"-300", -300}, {"  7", 7},
  };
  // Null, empty, non-numeric, overflowing, NaN and infinite text all give 0. Otherwise the leading
  // number is read, with leading spaces skipped, trailing text ignored and a minus sign kept.
  for (const auto& c : cases) EXPECT_EQ(valley::cloudPhaseFrom(c.text), c.phase) << (c.text ? c.text : "unset");
}

TEST(ValleyScene, FixedSeedsKeepTheLayoutAndTheAskedCloudPhase) {
  auto fixed = std::make_unique<ValleyScene>(kSheepSettings);
  const auto built = std::make_unique<ValleyScene>(kSheepSettings);
  // With fixed seeds the asked phase is kept, the air show starts from its beginning and the sheep
  // keep the built layout. The balloon seed still differs from an unstarted scene's.
  fixed->start(7, true, 42.5);
  EXPECT_EQ(fixed->cloudPhase(), 42.5);
  EXPECT_EQ(fixed->airShow().distance, 0);
  EXPECT_EQ(fixed->airShow().beatsSinceLoop, 0);
  EXPECT_EQ(fixed->land().sheep[5].x, built->land().sheep[5].x);
  EXPECT_NE(fixed->balloons().seed, built->balloons().seed);

  auto run = std::make_unique<ValleyScene>(kSheepSettings), again = std::make_unique<ValleyScene>(kSheepSettings);
  // Without fixed seeds the phase is drawn from [0, 4000) and the air show from within its loop.
  // Two starts from the same 7 draw alike.
  run->start(7, false, 42.5);
  again->start(7, false, 42.5);
  EXPECT_GE(run->cloudPhase(), 0);
  EXPECT_LT(run->cloudPhase(), 4000);
  EXPECT_NE(run->cloudPhase(), 42.5);
  EXPECT_GT(run->airShow().distance, 0);
  EXPECT_LT(run->airShow().distance, 20000);
  EXPECT_LT(run->airShow().beatsSinceLoop, 48);
  EXPECT_EQ(run->cloudPhase(), again->cloudPhase());
  EXPECT_EQ(run->land().sheep[5].heading, again->land().sheep[5].heading);
}

TEST(ValleyScene, CloudsMoveWithTheBeatButNotThroughPausesOrJumps) {
  const struct {
    double step;
    bool paused;
    double moved;
  } cases[] = {
      {0.1, false, 0.15}, {0.25, false, 0.375}, {0.5, false, 0.375}, {4, false, 0.375},
      {4.5, false, 0},    {-1, false, 0},       {0.1, true, 0},
  };
  // The phase gains 1.5 a beat, so a step of 0.1 gives 0.15. Steps are capped at a quarter beat,
  // so 0.5 and 4 both give 0.375. A step of 4.5 or a backward step counts as a jump, and a paused
  // frame moves nothing.
  for (const auto& c : cases) {
    auto scene = std::make_unique<ValleyScene>(kSheepSettings);
    scene->start(1, true, 10);
    scene->hear(heardAt(3));
    EXPECT_EQ(scene->cloudPhase(), 10) << "the first frame only learns the clock";
    scene->hear(heardAt(3 + c.step, 16.0f / 9, c.paused));
    EXPECT_NEAR(scene->cloudPhase(), 10 + c.moved, 1e-12) << c.step << (c.paused ? " paused" : "");
    // The clock is taken up whatever the step, so the next frame measures from here.
    EXPECT_EQ(scene->lastBeats(), 3 + c.step);
  }
}

TEST(ValleyScene, ThePlanesAreLookedAtOnlyWhereTheyAreShown) {
  ValleySettings noShow = kSheepSettings;
  noShow.airShowOff = 1;
  const struct {
    ValleySettings settings;
    int lookPoints;
  } cases[] = {{kSheepSettings, 2}, {kBalloonsSettings, 0}, {noShow, 0}};
  // Only the sheep settings with their air show give the animals look points; balloons and
  // airShowOff give none.
  for (const auto& c : cases) {
    auto scene = std::make_unique<ValleyScene>(c.settings);
    scene->start(1, true, 0);
    scene->hear(heardAt(5));
    ASSERT_EQ(scene->land().lookPointCount, c.lookPoints) << c.settings.slug;
    if (c.lookPoints == 0) continue;
    const PlanePose wingman = scene->airShow().planePose(5, 1);
    // Look point 1 follows the air show's pose 1 at beat 5, with its height 16 above the pose's y.
    EXPECT_FLOAT_EQ(scene->land().lookPoints[1].x, wingman.x);
    EXPECT_FLOAT_EQ(scene->land().lookPoints[1].height, wingman.y + 16);
  }
}

TEST(ValleyScene, TheSkySpreadsForAWiderPictureAndStepsOnlyAtDawn) {
  auto dawn = std::make_unique<ValleyScene>(kBalloonsSettings);
  dawn->start(3, true, 0);
  const std::uint64_t seed = dawn->balloons().seed;
  dawn->hear(heardAt(1, 16.0f / 9));
  // At 16/9 the scale is 0.95. At aspect 3 it becomes 3 × 1.05 / 2.6, about 1.21, and the seed is
  // unchanged, so the sky spreads without being redrawn.
  EXPECT_FLOAT_EQ(dawn->balloons().scale, 0.95f);
  dawn->hear(heardAt(1.1, 3));
  EXPECT_FLOAT_EQ(dawn->balloons().scale, 3 * 1.05f / 2.6f);
  EXPECT_EQ(dawn->balloons().seed, seed);
  dawn->hear(heardAt(1.2, 1));
  EXPECT_FLOAT_EQ(dawn->balloons().scale, 3 * 1.05f / 2.6f) << "a narrower picture keeps the sky";
  std::size_t up = 0;
  while (up < ValleyBalloons::kBalloons && dawn->balloons().balloons[up].up == 0) ++up;
  ASSERT_LT(up, ValleyBalloons::kBalloons);
  // The first balloon in the sky; its x shows whether the sky stepped.
  const double x = dawn->balloons().balloons[up].x;
  dawn->hear(heardAt(1.3, 1, true));
  EXPECT_EQ(dawn->balloons().balloons[up].x, x) << "paused";
  dawn->hear(heardAt(1.4, 1));
  EXPECT_NE(dawn->balloons().balloons[up].x, x);

  auto day = std::make_unique<ValleyScene>(kSheepSettings);
  day->start(3, true, 0);
  // The day scene is read at the same slot. Ten frames at aspect 3 neither move it nor widen its
  // sky.
  const double dayX = day->balloons().balloons[up].x;
  for (int frame = 0; frame < 10; ++frame) day->hear(heardAt(frame * 0.1, 3));
  EXPECT_EQ(day->balloons().balloons[up].x, dayX);
  EXPECT_FLOAT_EQ(day->balloons().scale, 0.95f);
}

}  // namespace
}  // namespace lum
