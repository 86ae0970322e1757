// The rules a painting gathers its moving things by: their boxes in whole pixels, the order they are worked in,
// the phases their levels are traced at, and the rays a lagging gathering takes from what the budget leaves.
#include <gtest/gtest.h>

#include <limits>

#include "painting/GatheringSteps.h"

namespace lum::testing {
namespace {

TEST(GatheringSteps, ABoxIsAtLeastAPixelAndNeverLeavesThePicture) {
  struct Case {
    ScreenBox box;
    std::uint32_t width, height;
    PixelBox placed;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{1, 0.25f, 0.5f, 0.5f, 0.75f}, 100, 40, {true, 25, 20, 25, 10}},
      {{1, 0.251f, 0.5f, 0.499f, 0.76f}, 100, 40, {true, 25, 20, 25, 11}},
      // Left and right both just below 1: one pixel wide at the last column.
      {{1, 0.9999f, 0.0f, 0.99995f, 1.0f}, 100, 40, {true, 99, 0, 1, 40}},
      {{1, -0.5f, -1.0f, 2.0f, 3.0f}, 100, 40, {true, 0, 0, 100, 40}},
      {{1, 0.5f, 0.1f, 0.5f, 0.2f}, 100, 40, {}},
      {{1, 0.6f, 0.1f, 0.5f, 0.2f}, 100, 40, {}},
      {{0, 0.1f, 0.1f, 0.5f, 0.5f}, 100, 40, {}},
      {{1, 0.1f, 0.1f, 0.5f, 0.5f}, 0, 40, {}},
      {{1, nan, 0.1f, 0.5f, 0.5f}, 100, 40, {}},
  };
  for (const Case& c : cases) {
    const PixelBox placed = placeBox(c.box, c.width, c.height);
    EXPECT_EQ(placed, c.placed) << c.box.x0 << " " << c.box.y0 << " " << c.box.x1 << " " << c.box.y1 << ": " << placed.x
                                << " " << placed.y << " " << placed.width << " " << placed.height;
  }
}

TEST(GatheringSteps, TheThingThatLagsMostIsWorkedFirstAndTiesKeepTheirOrder) {
  EXPECT_EQ(lagOrder({0, 0, 0, 0, 0}), (std::array<int, 5>{0, 1, 2, 3, 4}));
  EXPECT_EQ(lagOrder({1, 5, 1, 5, 3}), (std::array<int, 5>{1, 3, 4, 0, 2}));
  EXPECT_EQ(lagOrder({0, 0, 0, 0, 9}), (std::array<int, 5>{4, 0, 1, 2, 3}));
}

TEST(GatheringSteps, EachLevelHasItsPhase) {
  EXPECT_FLOAT_EQ(gatheringPhase(true, 0, 1), 1.0f / 3);
  EXPECT_FLOAT_EQ(gatheringPhase(true, 1, 1), 2.0f / 3);
  EXPECT_FLOAT_EQ(gatheringPhase(true, 2, 1), 2.0f / 3);
  EXPECT_FLOAT_EQ(gatheringPhase(false, 3, 4), 0.75f);
  EXPECT_FLOAT_EQ(gatheringPhase(false, 0, 4), 0.0f);
  EXPECT_FLOAT_EQ(gatheringPhase(false, 6, 4), 1.0f) << "a level past the steps is the last phase";
  EXPECT_FLOAT_EQ(gatheringPhase(false, 12, 40), 0.5f) << "at most 24 steps";
  EXPECT_FLOAT_EQ(gatheringPhase(false, 1, 0), 1.0f) << "at least one step";
}

TEST(GatheringSteps, ALaggingGatheringTakesWhatTheBudgetAllows) {
  struct Case {
    std::uint64_t behind, area, budget;
    bool tracedYet, flatOut;
    GatheringRays rays;
  };
  const Case cases[] = {
      // 5 behind with a budget of its box: 4 rays halve to 1 over the whole box.
      {5, 2000, 2000, false, false, {false, 1, 0, 2000}},
      {9, 2000, 100000, false, false, {false, 8, 0, 16000}},
      {9, 2000, 9000, false, false, {false, 4, 0, 8000}},
      {3, 2000, 100000, false, false, {false, 2, 0, 4000}},
      {1, 2000, 100000, false, false, {false, 1, 0, 2000}},
      // Short of the box: the first gathering of the frame still gets 1024 pixels, a later one is skipped.
      {5, 2000, 1023, false, false, {false, 1, 1024, 1024}},
      {5, 2000, 1023, true, false, {true, 1, 0, 0}},
      {5, 2000, 1500, true, false, {false, 1, 1500, 1500}},
      // Flat out: the budget is no limit and the whole box is traced.
      {9, 2000, 0, true, true, {false, 8, 0, 16000}},
  };
  for (const Case& c : cases) {
    const GatheringRays rays = gatheringRays(c.behind, c.area, c.budget, c.tracedYet, c.flatOut);
    EXPECT_EQ(rays.skipped, c.rays.skipped) << c.behind << " " << c.budget;
    if (rays.skipped) continue;
    EXPECT_EQ(rays.rays, c.rays.rays) << c.behind << " " << c.budget;
    EXPECT_EQ(rays.pixelLimit, c.rays.pixelLimit) << c.behind << " " << c.budget;
    EXPECT_EQ(rays.asked, c.rays.asked) << c.behind << " " << c.budget;
  }
}

}  // namespace
}  // namespace lum::testing
