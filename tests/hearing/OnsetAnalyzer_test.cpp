#include "hearing/OnsetAnalyzer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using lum::BandOnsetDetector;
using lum::HopSummary;
using lum::OnsetAnalyzer;

TEST(BandOnsetDetector, FirstCallOnlyRemembers) {
  BandOnsetDetector band;
  const std::vector<float> loud(16, 1.0f);
  EXPECT_EQ(band.step(loud, 0, 16), 0.0f);
}

TEST(BandOnsetDetector, EarlyChangesMeetTheLowestThreshold) {
  BandOnsetDetector band;
  std::vector<float> s(4, 0.0f);
  band.step(s, 0, 4);
  s[1] = 0.0002f;
  EXPECT_NEAR(band.step(s, 0, 4), 1.0f, 1e-3f);  // (0.0002 − 0.0001) ÷ 0.0001
  s[2] = 0.0004f;
  EXPECT_NEAR(band.step(s, 0, 4), 3.0f, 1e-3f);  // still under two history values: 0.0001
}

TEST(BandOnsetDetector, AChangeOfExactlyTheThresholdIsNoStrength) {
  BandOnsetDetector band;
  std::vector<float> s(2, 0.0f);
  band.step(s, 0, 2);
  s[0] = 0.0001f;
  EXPECT_EQ(band.step(s, 0, 2), 0.0f);
}

// A band of one bin whose changes are 1, 3, 1 and 3 (mean 2, population deviation 1): the threshold for the
// next change is 2 + 1.5 × 1 = 3.5, and a change's strength is how far it rises above it, in thresholds.
TEST(BandOnsetDetector, TheThresholdIsTheMeanPlusOneAndAHalfDeviations) {
  struct Case {
    float change, strength;
  };
  for (const Case c : {Case{7.0f, 1.0f}, Case{3.5f, 0.0f}, Case{4.2f, 0.2f}}) {
    BandOnsetDetector band;
    std::vector<float> s(1, 0.0f);
    band.step(s, 0, 1);
    for (const float change : {1.0f, 3.0f, 1.0f, 3.0f}) {
      s[0] += change;
      band.step(s, 0, 1);
    }
    s[0] += c.change;
    EXPECT_NEAR(band.step(s, 0, 1), c.strength, 1e-5f) << "a change of " << c.change;
  }
}

TEST(BandOnsetDetector, OnlyTheBandsBinsCountAndBadRangesGiveNothing) {
  BandOnsetDetector band;
  std::vector<float> s(8, 0.0f);
  band.step(s, 2, 4);
  s[0] = s[5] = 1.0f;  // outside [2, 4)
  EXPECT_EQ(band.step(s, 2, 4), 0.0f);
  EXPECT_EQ(band.step(s, 4, 4), 0.0f);
  EXPECT_EQ(band.step(s, 4, 9), 0.0f);
}

// A spectrum of 1,024 bins at 48 kHz (23.4375 Hz a bin) with energy in one bin.
std::vector<float> toneAt(double hz, float level) {
  std::vector<float> s(1024, 0.0f);
  s[static_cast<std::size_t>(hz / 23.4375)] = level;
  return s;
}

struct EventCase {
  const char* name;
  double hz;
  double spacing;  // seconds between two bursts
  bool onsets, kicks, hats, mids;
};

class OnsetEvents : public ::testing::TestWithParam<EventCase> {};

// Ten quiet hops ending just before `t`, so that the bands' thresholds settle low.
void quietBefore(OnsetAnalyzer& analyzer, double t) {
  const std::vector<float> quiet(1024, 0.0f);
  for (int i = 10; i >= 1; --i) analyzer.step(quiet, 24000, t - 0.001 * i);
}

// Two bursts `spacing` apart after quiet hops: the second is an event only past its kind's refractory time.
TEST_P(OnsetEvents, FollowTheirRefractoryTimes) {
  const EventCase& c = GetParam();
  OnsetAnalyzer analyzer;
  quietBefore(analyzer, 1.02);
  const HopSummary first = analyzer.step(toneAt(c.hz, 1.0f), 24000, 1.02);
  quietBefore(analyzer, 1.02 + c.spacing);
  const HopSummary second = analyzer.step(toneAt(c.hz, 1.0f), 24000, 1.02 + c.spacing);
  EXPECT_TRUE(first.onset);
  EXPECT_EQ(second.onset, c.onsets) << "onset";
  EXPECT_EQ(second.kick, c.kicks) << "kick";
  EXPECT_EQ(second.hat, c.hats) << "hat";
  EXPECT_EQ(second.mid, c.mids) << "mid";
}

INSTANTIATE_TEST_SUITE_P(
    Bands, OnsetEvents,
    ::testing::Values(EventCase{"KickTooSoon", 60, 0.11, false, false, false, false},
                      EventCase{"KickAgain", 60, 0.12, true, true, false, false},
                      EventCase{"HatsAt60ms", 8000, 0.06, false, false, true, false},
                      EventCase{"HatTooSoon", 8000, 0.05, false, false, false, false},
                      EventCase{"MidAgain", 3000, 0.13, true, false, false, true},
                      EventCase{"MidTooSoon", 3000, 0.1, false, false, false, false},
                      EventCase{"LowMidHasNoEvent", 200, 0.2, true, false, false, false}),
    [](const ::testing::TestParamInfo<EventCase>& info) { return info.param.name; });

TEST(OnsetAnalyzer, NothingWithoutASpectrumOrRate) {
  OnsetAnalyzer analyzer;
  const HopSummary none = analyzer.step({}, 24000, 1.0);
  EXPECT_FALSE(none.onset);
  const HopSummary noRate = analyzer.step(toneAt(60, 1.0f), 0, 1.0);
  EXPECT_EQ(noRate.onsetStrength, 0.0f);
}

// Onsets at the given times, each a burst after a quiet hop.
std::vector<HopSummary> onsetsAt(const std::vector<double>& times) {
  OnsetAnalyzer analyzer;
  std::vector<HopSummary> results;
  for (double t : times) {
    quietBefore(analyzer, t);
    results.push_back(analyzer.step(toneAt(1000, 1.0f), 24000, t));
  }
  return results;
}

TEST(OnsetAnalyzer, FourOnsetsHalfASecondApartGuess120) {
  const auto results = onsetsAt({1.0, 1.5, 2.0, 2.5});
  for (const auto& r : results) EXPECT_TRUE(r.onset);
  EXPECT_EQ(results[2].tempoGuess, 0.0f);
  EXPECT_NEAR(results[3].tempoGuess, 120.0f, 1e-3f);
  EXPECT_NEAR(results[3].tempoConfidence, 1.0f, 1e-6f);
  EXPECT_NEAR(results[3].lastInterval, 0.5f, 1e-6f);
}

TEST(OnsetAnalyzer, SlowIntervalsAreNotCountedButStillMeasured) {
  const auto results = onsetsAt({1.0, 2.2, 2.7, 3.2});
  EXPECT_NEAR(results[1].lastInterval, 1.2f, 1e-6f);
  EXPECT_EQ(results[3].tempoGuess, 0.0f);  // only two intervals of 0.5 s were kept
}

TEST(OnsetAnalyzer, MedianIsTheUpperMiddle) {
  const auto results = onsetsAt({1.0, 1.5, 2.0, 2.6, 3.2});
  EXPECT_NEAR(results[4].tempoGuess, 100.0f, 1e-3f);
  EXPECT_NEAR(results[4].tempoConfidence, 1.0f - 0.05f / 0.6f, 1e-5f);
}

TEST(OnsetAnalyzer, SinceOnsetCountsFromTheLastOnset) {
  OnsetAnalyzer analyzer;
  const std::vector<float> quiet(1024, 0.0f);
  quietBefore(analyzer, 0.9);
  EXPECT_EQ(analyzer.step(quiet, 24000, 0.95).sinceOnset, 0.0f);
  analyzer.step(toneAt(1000, 1.0f), 24000, 1.0);
  EXPECT_NEAR(analyzer.step(quiet, 24000, 1.25).sinceOnset, 0.25f, 1e-6f);
}

}  // namespace
