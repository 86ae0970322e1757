/*
 * Checks PaceWatch's hysteresis. Each watch call smooths the frame time by a tenth, and frames
 * stop waiting for the display once the smoothed time passes 0.85 of the picture interval. They
 * wait again only once it drops below 0.75, and a line comes back only on the call that flips that
 * state. Frame times that are zero, negative, infinite or NaN, and intervals that are zero,
 * infinite or NaN, change nothing.
 */
#include "app/PaceWatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace lum::win {
namespace {

constexpr double kInterval = 1 / 60.0;

TEST(PaceWatch, StopsAboveEightyFivePercentAndWaitsAgainBelowSeventyFive) {
  struct Step {
    double frameTime;
    bool waits;
    bool line;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"exactly 0.85 keeps waiting", {{0.85 * kInterval, true, false}}},
      {"above 0.85 stops", {{0.851 * kInterval, false, true}}},
      {"between the two nothing changes",
       {{0.9 * kInterval, false, true},
        {0.8 * kInterval, false, false},
        {0.8 * kInterval, false, false},
        {0.76 * kInterval, false, false}}},
      {"below 0.75 waits again",
       // From 0.9 toward 0.5: 0.86, 0.824, 0.7916, 0.7624, then 0.7362 is the first below 0.75.
       {{0.9 * kInterval, false, true},
        {0.5 * kInterval, false, false},
        {0.5 * kInterval, false, false},
        {0.5 * kInterval, false, false},
        {0.5 * kInterval, false, false},
        {0.5 * kInterval, true, true}}},
      {"rising from below stops only past 0.85",
       {{0.5 * kInterval, true, false},
        {2.0 * kInterval, true, false},   // 0.65
        {2.0 * kInterval, true, false},   // 0.785
        {2.0 * kInterval, false, true}}},  // 0.9065
  };
  for (const Case& c : cases) {
    // A fresh watch takes its first time unsmoothed, so each case's first step decides at once
    // against the thresholds.
    PaceWatch watch;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const auto line = watch.watch(c.steps[i].frameTime, kInterval);
      // In the rising case the smoothed share goes 0.5, 0.5 + 0.1 x 1.5 = 0.65, 0.785, then
      // 0.9065, past 0.85.
      EXPECT_EQ(watch.waitsForDisplay(), c.steps[i].waits) << c.name << " step " << i;
      EXPECT_EQ(line.has_value(), c.steps[i].line) << c.name << " step " << i;
    }
  }
}

TEST(PaceWatch, SmoothsByATenth) {
  PaceWatch watch;
  watch.watch(0.010, kInterval);
  EXPECT_DOUBLE_EQ(watch.smoothedSeconds(), 0.010);
  watch.watch(0.020, kInterval);
  // 0.010 + (0.020 - 0.010) / 10 = 0.011.
  EXPECT_DOUBLE_EQ(watch.smoothedSeconds(), 0.011);
}

TEST(PaceWatch, LinesSayWhatChangedWithTheSmoothedTime) {
  PaceWatch watch;
  EXPECT_EQ(watch.watch(0.020, kInterval).value(),
            "pace: the graphics cannot keep up, so frames no longer wait for the display (its graphics 20.0 ms a "
            "picture of 16.7)");
  std::optional<std::string> line;
  // Each fast frame pulls the smoothed 20 ms down by a tenth of the gap until it falls below 0.75
  // of 16.7 ms; the loop stops on the first line.
  for (int frames = 0; !line && frames < 100000; ++frames) line = watch.watch(0.001, kInterval);
  ASSERT_TRUE(line) << "no line within 100000 fast frames";
  EXPECT_TRUE(watch.waitsForDisplay());
  EXPECT_EQ(line.value().rfind("pace: each frame waits for the display again (its graphics ", 0), 0u) << *line;
}

TEST(PaceWatch, TimesThatAreNotMeasurementsChangeNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  PaceWatch watch;
  watch.watch(0.020, kInterval);
  ASSERT_FALSE(watch.waitsForDisplay());
  for (double frameTime : {0.0, -0.001, inf, nan}) {
    EXPECT_FALSE(watch.watch(frameTime, kInterval).has_value()) << frameTime;
    EXPECT_FALSE(watch.waitsForDisplay());
    // The smoothed time stays at the 20 ms taken before.
    EXPECT_DOUBLE_EQ(watch.smoothedSeconds(), 0.020);
  }
  for (double interval : {0.0, inf, nan}) {
    EXPECT_FALSE(watch.watch(0.001, interval).has_value()) << interval;
    EXPECT_DOUBLE_EQ(watch.smoothedSeconds(), 0.020);
  }
}

}  // namespace
}  // namespace lum::win
