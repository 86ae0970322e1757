// How many pixels a painting traces a frame: the budget judged once a window from the graphics' time and the
// frame step, and the pixels one group's step takes from it as the group settles.
#include <gtest/gtest.h>

#include "painting/PathBudget.h"
#include "painting/PathFloor.h"

namespace lum::testing {
namespace {

// The frame step at 60 frames a second; a graphics time of 0.002 s is then a load of 0.002 × 60 =
// 0.12.
constexpr double kFrame = 1.0 / 60.0;

// Frames of the same graphics time and step, windows of `window` frames, the group building for `seconds`.
void frames(PathBudget& budget, int count, double gpu, double dt = kFrame, int window = 4, double seconds = 1) {
  // Each call passes the same graphics time and step; with the default window of 4, four calls
  // fill one window.
  for (int i = 0; i < count; ++i) budget.step(gpu, dt, window, seconds);
}

TEST(PathBudget, AGroupsStepTakesTheBudgetLessAsItSettles) {
  struct Case {
    const char* what;
    double budget;
    bool flatOut;
    double seconds;
    std::uint64_t groupPixels;
    bool flatOutMode;
    std::uint32_t fixed;
    std::uint32_t pixels;
  };
  // Fields as passed to stepPixels: seconds building, group pixels, flat-out mode, fixed pixels.
  // Before a minute the step takes the whole budget. From 60 s it takes a half, then a quarter,
  // then an eighth, and by 130 s just the floor of 2,000. A picture smaller than the budget halves
  // its own 10,000 pixels. One of zero pixels halves the 60,000. The flat-out mode gives 0 even
  // with fixed pixels set.
  const Case cases[] = {
      {"the budget", 60'000, false, 10, 1'000'000, false, 0, 60'000},
      {"never below the floor", 500, false, 10, 1'000'000, false, 0, 2'000},
      {"flat out", 60'000, true, 10, 1'000'000, false, 0, 4'000'000},
      {"half after a minute", 60'000, false, 60, 1'000'000, false, 0, 30'000},
      {"a quarter after 75 s", 60'000, false, 80, 1'000'000, false, 0, 15'000},
      {"an eighth after 90 s", 60'000, false, 100, 1'000'000, false, 0, 7'500},
      {"the floor after two minutes", 60'000, false, 130, 1'000'000, false, 0, 2'000},
      {"a small picture halves its own pixels", 60'000, false, 70, 10'000, false, 0, 5'000},
      {"a picture of no pixels halves the budget", 60'000, false, 70, 0, false, 0, 30'000},
      {"flat out, a minute on", 60'000, true, 70, 1'000'000, false, 0, 500'000},
      {"the flat-out mode traces the whole picture", 60'000, false, 10, 1'000'000, true, 5'000, 0},
      {"fixed pixels replace the budget", 60'000, false, 10, 1'000'000, false, 5'000, 5'000},
      {"fixed pixels replace a settling group's share too", 60'000, false, 130, 1'000'000, false, 5'000, 5'000},
  };
  for (const Case& c : cases) {
    PathBudget budget;
    budget.pixels = c.budget;
    budget.flatOut = c.flatOut;
    EXPECT_EQ(stepPixels(budget, {c.seconds, c.groupPixels, c.flatOutMode, c.fixed}), c.pixels) << c.what;
  }
}

TEST(PathBudget, TheFloorIsATenthOfThePictureAndAQuarterOnTheProcessor) {
  struct Case {
    const char* what;
    std::uint32_t width, height;
    bool processor;
    double floor;
  };
  // 1920 × 1200 = 2,304,000, a tenth 230,400. 607 × 379 = 230,053, a quarter 57,513.25, a tenth
  // 23,005.3. 64 × 40 = 2,560, whose quarter of 640 is raised to 2,000.
  const Case cases[] = {
      {"a tenth on graphics", 1920, 1200, false, 230'400},
      {"a quarter on the processor", 607, 379, true, 57'513.25},
      {"a tenth of the same picture on graphics", 607, 379, false, 23'005.3},
      {"never below the least of a small picture", 64, 40, true, 2'000},
      {"no picture yet", 0, 0, false, 2'000},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(pathFloor(c.width, c.height, c.processor), c.floor) << c.what;
  // However heavy the frames, a processor's budget stays at its floor: a quarter of the picture a frame.
  PathBudget heavy;
  heavy.floor = pathFloor(607, 379, true);
  // Fifty windows, each frame 0.5 s of graphics time in a 0.5 s step; stepPixels returns the
  // floor, 57,513.25, as the whole number 57,513.
  for (int i = 0; i < 50; ++i) frames(heavy, 4, 0.5, 0.5);
  EXPECT_EQ(stepPixels(heavy, {10, 607 * 379, false, 0}), 57'513u);
}

TEST(PathBudget, TheBudgetIsJudgedOnceAWindowFromTheLargestGraphicsTime) {
  PathBudget budget;
  frames(budget, 3, 0.002);
  EXPECT_EQ(budget.pixels, 60'000) << "the window of 4 frames is not full";
  // The fourth step fills the window, so the budget is judged now: 60,000 × 1.06 = 63,600, and the
  // window empties.
  budget.step(0.002, kFrame, 4, 1);
  EXPECT_DOUBLE_EQ(budget.pixels, 60'000 * 1.06) << "time to spare grows it by at most 6 percent";
  EXPECT_EQ(budget.windowFrames, 0);
  // One slow frame in the window counts, however quick the others.
  budget.step(0.030, kFrame, 4, 1);
  frames(budget, 3, 0.001);
  // The load after the first window is 0.002 × 60 = 0.12. The window's largest time is 0.030 s,
  // 0.030 × 60 = 1.8 frames, so the load moves a fifth of the way: 0.12 + 0.2 × 1.68 = 0.456.
  EXPECT_NEAR(budget.load, 0.12 + 0.2 * (1.8 - 0.12), 1e-9);
}

TEST(PathBudget, HeavyLoadShrinksItAndGrowthStopsAtTheTop) {
  PathBudget heavy;
  frames(heavy, 4, 0.030);
  // One heavy window cuts it by 15 percent, to 51,000. The next 200 bring it down to the floor,
  // and 400 light windows raise it to kMost.
  EXPECT_DOUBLE_EQ(heavy.pixels, 60'000 * 0.85);
  for (int i = 0; i < 200; ++i) frames(heavy, 4, 0.030);
  EXPECT_EQ(heavy.pixels, heavy.floor);
  PathBudget light;
  for (int i = 0; i < 400; ++i) frames(light, 4, 0.001);
  EXPECT_EQ(light.pixels, PathBudget::kMost);
}

TEST(PathBudget, ALateWindowCutsTheBudgetOnceALoadIsKnown) {
  PathBudget budget;
  frames(budget, 4, 0.010);
  const double before = budget.pixels;
  // Loads of 0.010 × 60 = 0.6 are known from the first window. A window of triple-length steps
  // then cuts the budget to 70 percent and counts one late cut.
  frames(budget, 4, 0.010, 3 * kFrame);
  EXPECT_DOUBLE_EQ(budget.pixels, 0.7 * before);
  EXPECT_EQ(budget.lateCuts, 1u);
  PathBudget unmeasured;
  unmeasured.step(0, 3 * kFrame, 1, 1);
  EXPECT_EQ(unmeasured.lateCuts, 0u) << "without a load a slow step is not late";
}

TEST(PathBudget, WindowsThatSayNothingOrStallLeaveItAloneUntilEightHavePassed) {
  PathBudget quiet;
  // Graphics times of 0 say nothing. Seven such windows leave 60,000, and the eighth sets kMost at
  // once.
  frames(quiet, 4 * 7, 0);
  EXPECT_EQ(quiet.pixels, 60'000) << "seven quiet windows";
  frames(quiet, 4, 0);
  EXPECT_EQ(quiet.pixels, PathBudget::kMost) << "the eighth lifts it";
  PathBudget stalled;
  // Times of 1.5 s are left out of windowGpu, so no load is ever known.
  frames(stalled, 4 * 7, 1.5);
  EXPECT_EQ(stalled.windowGpu, 0) << "a second or more is a stall, not a frame's time";
  EXPECT_FALSE(stalled.haveLoad);
}

TEST(PathBudget, AGroupBuildingAMinuteOrFlatOutDecidesInstead) {
  PathBudget settling;
  // Ten seconds of build time becomes 60 here: light frames leave the budget at 60,000, yet the
  // window still empties. With flatOut set, heavy 0.030 s frames still leave it at kMost.
  frames(settling, 4, 0.001, kFrame, 4, 60);
  EXPECT_EQ(settling.pixels, 60'000);
  EXPECT_EQ(settling.windowFrames, 0) << "the window still empties";
  PathBudget flat;
  flat.flatOut = true;
  frames(flat, 4, 0.030);
  EXPECT_EQ(flat.pixels, PathBudget::kMost);
}

}  // namespace
}  // namespace lum::testing
