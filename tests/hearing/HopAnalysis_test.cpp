#include "hearing/HopAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <random>
#include <vector>

#include "hearing/AnalysisPump.h"

namespace {

using lum::Heard;
using lum::HopAnalysis;

TEST(HopAnalysis, HopsAreASixtiethOfASecond) {
  EXPECT_EQ(lum::hopSamples(48000), 800u);
  EXPECT_EQ(lum::hopSamples(44100), 735u);
  EXPECT_EQ(lum::hopSamples(22050), 368u);  // 367.5 rounds away from zero
  EXPECT_EQ(lum::hopSamples(30), 1u);
}

class HopPlanning : public ::testing::Test {
 protected:
  // One delivery of `count` zero samples of which `fresh` are new; answers the hops it analysed.
  uint64_t deliver(std::size_t count, uint64_t fresh, double time) {
    const std::vector<float> samples(count, 0.0f);
    analysis.advance(samples, fresh, 48000, time);
    Heard heard;
    return analysis.takeSnapshot(heard, samples, 48000, time);
  }
  HopAnalysis analysis;
};

TEST_F(HopPlanning, FirstDeliveryIsOneHopThenTheCarryDecides) {
  EXPECT_EQ(deliver(14048, 5000, 1.0), 1u);
  EXPECT_EQ(deliver(14048, 799, 1.1), 0u);
  EXPECT_EQ(deliver(14048, 1, 1.2), 1u);
  EXPECT_EQ(analysis.position(), 5800u);
}

TEST_F(HopPlanning, CarryKeepsTheGridAcrossDeliveries) {
  deliver(14048, 0, 1.0);
  EXPECT_EQ(deliver(14048, 300, 1.1), 0u);
  EXPECT_EQ(deliver(14048, 2000, 1.2), 2u);  // boundaries 1,500 and 700 samples back; 700 carried
  EXPECT_EQ(deliver(14048, 100, 1.3), 1u);   // 700 + 100 completes a hop
}

TEST_F(HopPlanning, FallingBehindKeepsOnlyTheNewestFifteen) {
  deliver(14048, 0, 1.0);
  EXPECT_EQ(deliver(20000, 20 * 800 + 30, 2.0), 15u);
  EXPECT_EQ(deliver(20000, 770, 2.1), 1u);  // the 30 carried complete the next hop
}

TEST_F(HopPlanning, ShortDeliveriesAnalyseWhatTheyHave) {
  EXPECT_EQ(deliver(100, 100, 1.0), 1u);
  EXPECT_EQ(deliver(300, 2400, 1.1), 3u);
}

// The analysis fed the way the pump feeds it: every 1/60 s the newest window of a signal, with a hop of fresh
// samples, and a snapshot after each delivery, as a frame would take it.
struct Tally {
  int onsets = 0, kicks = 0, hats = 0, mids = 0;
  float tempo = 0;
};

template <typename Signal>
Tally listen(double rate, double seconds, Signal signal) {
  HopAnalysis analysis;
  const uint64_t hop = lum::hopSamples(rate);
  const std::size_t window = lum::AnalysisPump::windowFor(rate);
  std::vector<float> sound;
  Tally tally;
  const auto total = static_cast<std::size_t>(seconds * rate);
  for (std::size_t end = hop; end <= total; end += hop) {
    while (sound.size() < end) sound.push_back(signal(static_cast<double>(sound.size()) / rate));
    const std::size_t n = std::min(window, sound.size());
    const std::span<const float> delivery(sound.data() + sound.size() - n, n);
    const double time = static_cast<double>(end) / rate;
    analysis.advance(delivery, end == hop ? 0 : hop, rate, time);
    Heard heard;
    analysis.takeSnapshot(heard, delivery.last(std::min<std::size_t>(n, 2048)), rate, time);
    tally.onsets += heard.onset;
    tally.kicks += heard.kick;
    tally.hats += heard.hat;
    tally.mids += heard.mid;
    tally.tempo = heard.tempoGuess;
  }
  return tally;
}

// A burst every `period` seconds: a decaying tone, or decaying noise when hz is 0 (then high-passed by taking
// differences of white noise, which leaves mostly the top of the spectrum).
struct Bursts {
  double hz;
  double period;
  double decay;
  mutable std::mt19937 random{7};
  mutable float lastNoise = 0;
  float operator()(double t) const {
    const double since = std::fmod(t, period);
    const double envelope = std::exp(-since / decay);
    if (hz > 0) return static_cast<float>(0.8 * envelope * std::sin(2 * std::numbers::pi * hz * since));
    const float noise = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
    const float high = noise - lastNoise;
    lastNoise = noise;
    return static_cast<float>(0.4 * envelope) * high;
  }
};

struct SignalCase {
  const char* name;
  double rate;
  Bursts bursts;
  int expectedBursts;  // in four seconds
  int Tally::*band;    // the band whose events each burst must bring
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.name; }

class SyntheticSignals : public ::testing::TestWithParam<SignalCase> {};

// Every burst is an onset and an event of its band, and their spacing gives the tempo. (A band that is silent
// but for a burst's leakage sees that leakage as a change too, since its threshold has nothing to learn from,
// so the other bands' events are not counted here.)
TEST_P(SyntheticSignals, FindTheirBurstsInTheirBands) {
  const SignalCase& c = GetParam();
  const Tally tally = listen(c.rate, 4.0, c.bursts);
  EXPECT_NEAR(tally.onsets, c.expectedBursts, 1);
  EXPECT_NEAR(tally.*c.band, c.expectedBursts, 1);
  EXPECT_NEAR(tally.tempo, 60.0 / c.bursts.period, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, SyntheticSignals,
    ::testing::Values(SignalCase{"Kicks48k", 48000, {60, 0.5, 0.06}, 8, &Tally::kicks},
                      SignalCase{"Kicks44k", 44100, {60, 0.5, 0.06}, 8, &Tally::kicks},
                      SignalCase{"Kicks22k", 22050, {60, 0.5, 0.06}, 8, &Tally::kicks},
                      SignalCase{"Hats48k", 48000, {0, 0.4, 0.02}, 10, &Tally::hats},
                      SignalCase{"Hats44k", 44100, {0, 0.4, 0.02}, 10, &Tally::hats},
                      SignalCase{"Hats22k", 22050, {0, 0.4, 0.02}, 10, &Tally::hats},
                      SignalCase{"Mids48k", 48000, {3000, 0.5, 0.05}, 8, &Tally::mids},
                      SignalCase{"Mids44k", 44100, {3000, 0.5, 0.05}, 8, &Tally::mids},
                      SignalCase{"Mids22k", 22050, {3000, 0.5, 0.05}, 8, &Tally::mids}),
    [](const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; });

TEST(SyntheticSignals, SilenceBringsNoEvents) {
  const Tally silence = listen(48000, 3.0, [](double) { return 0.0f; });
  EXPECT_EQ(silence.onsets + silence.kicks + silence.hats + silence.mids, 0);
  EXPECT_EQ(silence.tempo, 0.0f);
}

}  // namespace
