// The swell detector against steady, rising and silent-then-loud levels, and at the edges of its thresholds and
// its window; seed jitter as the launch seeds make it.
#include "places/common/SwellDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace lum {
namespace {

constexpr double kFrame = 1.0 / 60.0;

double decibelsOf(double power) { return 10.0 * std::log10(1e-12 + power); }
double powerOfDb(double db) { return std::pow(10.0, db / 10.0); }

// 31 earlier samples of level 1 (0 dB), a quarter second each, at 0 to 7.5 s: enough audible sound before.
void feedSteadyStart(SwellDetector& detector) {
  for (int i = 0; i <= 30; ++i) ASSERT_FALSE(detector.add(0.25 * i, 1.0, 0.25));
}

TEST(SwellDetector, TheFirstCallAndASteadyLevelNeverReport) {
  SwellDetector detector;
  EXPECT_FALSE(detector.add(0.0, 1.0, kFrame)) << "no earlier sample yet";
  for (int frame = 1; frame <= 9 * 60; ++frame) {
    ASSERT_FALSE(detector.add(frame * kFrame, 0.01, kFrame)) << frame;
    ASSERT_TRUE(detector.armed()) << frame;
  }
  EXPECT_NEAR(detector.recentDb() - detector.beforeDb(), 0.0, 1e-9);
  EXPECT_NEAR(detector.recentDb(), -20.0, 1e-6);
}

// Feeds `seconds` of one level a frame at a time from `start`; answers the times of the reports.
std::vector<double> feed(SwellDetector& detector, double start, double seconds, double level) {
  std::vector<double> reports;
  const int frames = static_cast<int>(std::lround(seconds / kFrame));
  for (int frame = 0; frame < frames; ++frame) {
    const double time = start + frame * kFrame;
    const double riseBefore = detector.recentDb() - detector.beforeDb();
    if (detector.add(time, level, kFrame)) {
      EXPECT_GE(detector.recentDb() - detector.beforeDb(), 4.0);
      EXPECT_LT(riseBefore, 4.0) << "the first call that rises 4 dB reports";
      reports.push_back(time);
    }
  }
  return reports;
}

TEST(SwellDetector, ARiseOverAudibleSoundReportsOnceUntilItHasFallenBack) {
  SwellDetector detector;
  const double quiet = powerOfDb(-30.0), loud = powerOfDb(-25.0), louder = powerOfDb(-20.0);
  EXPECT_TRUE(feed(detector, 0.0, 8.0, quiet).empty());
  const std::vector<double> first = feed(detector, 8.0, 12.0, loud);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_GT(first[0], 8.0);
  EXPECT_LT(first[0], 8.5);
  EXPECT_TRUE(detector.armed()) << "twelve loud seconds bring the rise back under 3 dB";
  EXPECT_EQ(feed(detector, 20.0, 2.0, louder).size(), 1u) << "re-armed, the next swell reports again";
}

TEST(SwellDetector, ARiseAfterSilenceIsNoSwell) {
  SwellDetector detector;
  EXPECT_TRUE(feed(detector, 0.0, 8.0, powerOfDb(-60.0)).empty());
  EXPECT_TRUE(feed(detector, 8.0, 2.0, powerOfDb(-20.0)).empty());
  EXPECT_GT(detector.recentDb() - detector.beforeDb(), 4.0) << "the rise was there; the audible weight was not";
}

// The smallest level whose rise over 0 dB reaches `db`, as the detector reckons the rise.
double smallestLevelRising(double db) {
  double level = powerOfDb(db);
  while (decibelsOf(level) - decibelsOf(1.0) >= db) level = std::nextafter(level, 0.0);
  while (decibelsOf(level) - decibelsOf(1.0) < db) level = std::nextafter(level, 2 * level);
  return level;
}

TEST(SwellDetector, ARiseOfFourDecibelsReportsAndJustUnderDoesNot) {
  const double atFour = smallestLevelRising(4.0);
  SwellDetector reaching;
  feedSteadyStart(reaching);
  EXPECT_TRUE(reaching.add(8.0, atFour, 0.25));
  SwellDetector under;
  feedSteadyStart(under);
  EXPECT_FALSE(under.add(8.0, std::nextafter(atFour, 0.0), 0.25));
  EXPECT_TRUE(under.armed());
}

// After a reported swell at 8 s, a second sample whose recent half second rises `level`'s way decides whether a
// loud third sample reports again.
bool reportsAgainAfter(double level) {
  SwellDetector detector;
  feedSteadyStart(detector);
  EXPECT_TRUE(detector.add(8.0, 3.0, 0.25));
  EXPECT_FALSE(detector.add(8.25, level, 0.25));
  return detector.add(8.5, 10.0, 0.25);
}

TEST(SwellDetector, OnlyARiseUnderThreeDecibelsReArms) {
  // The second call's recent half second holds the 3.0 at 8 s and `level`: its mean power is (0.75 + 0.25 level)
  // / 0.5. Find the smallest level that keeps that mean 3 dB over 0 dB.
  double level = 2.0 * powerOfDb(3.0) - 3.0;
  const auto rise = [](double l) { return decibelsOf((3.0 * 0.25 + l * 0.25) / 0.5) - decibelsOf(1.0); };
  while (rise(level) >= 3.0) level = std::nextafter(level, 0.0);
  while (rise(level) < 3.0) level = std::nextafter(level, 2.0);
  EXPECT_FALSE(reportsAgainAfter(level)) << "a rise of 3.0 dB does not re-arm";
  EXPECT_TRUE(reportsAgainAfter(std::nextafter(level, 0.0))) << "just under 3 dB re-arms";
}

TEST(SwellDetector, ASampleExactlyTheWindowOldStaysAndAnOlderOneGoes) {
  const auto beforeDbWithNewestAt = [](double newest) {
    SwellDetector detector;
    detector.add(0.0, 1000.0, 1.0);
    detector.add(8.0, 1.0, 1.0);
    detector.add(newest, 1.0, 1.0);
    return detector.beforeDb();
  };
  EXPECT_DOUBLE_EQ(beforeDbWithNewestAt(8.5), decibelsOf(1001.0 / 2.0)) << "8.5 s old stays";
  EXPECT_DOUBLE_EQ(beforeDbWithNewestAt(std::nextafter(8.5, 9.0)), decibelsOf(1.0)) << "older is dropped";
}

}  // namespace
}  // namespace lum
