#include "hearing/SampleClock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "hearing/Listener.h"

namespace {

using lum::Heard;
using lum::Listener;
using lum::SampleClock;
using lum::SoundBlock;

constexpr double rate = 48000;

TEST(SampleClock, FollowsTheSamplesAndTheLeastLagSeen) {
  SampleClock clock;
  // The first delivery anchors sample 48,000 at 10 s; later ones are timed by their samples however late.
  EXPECT_DOUBLE_EQ(clock.stamp(48000, rate, 10.0), 10.0);
  EXPECT_DOUBLE_EQ(clock.stamp(72000, rate, 10.9), 10.5);
  EXPECT_DOUBLE_EQ(clock.stamp(96000, rate, 11.3), 11.0);
  // A sample can't be heard after it reaches the pump: a delivery less late than the anchor moves it back.
  EXPECT_DOUBLE_EQ(clock.stamp(120000, rate, 11.4), 11.4);
  EXPECT_DOUBLE_EQ(clock.stamp(144000, rate, 12.2), 11.9);
}

struct Later {
  const char* what;
  uint64_t end;
  double sampleRate;
  double now;
  double stamp;
};

void PrintTo(const Later& c, std::ostream* out) { *out << c.what; }

class SampleClockAnchor : public ::testing::TestWithParam<Later> {};

// A later delivery keeps the anchor, or sets it again at its own time; either way the samples after it are
// timed from there.
TEST_P(SampleClockAnchor, IsKeptOrSetAgainAtNow) {
  SampleClock clock;
  ASSERT_DOUBLE_EQ(clock.stamp(48000, rate, 10.0), 10.0);
  const Later& c = GetParam();
  EXPECT_DOUBLE_EQ(clock.stamp(c.end, c.sampleRate, c.now), c.stamp) << c.what;
  EXPECT_DOUBLE_EQ(clock.stamp(c.end + static_cast<uint64_t>(c.sampleRate), c.sampleRate, c.now + 1.0), c.stamp + 1.0)
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SampleClockAnchor,
    ::testing::Values(Later{"within the lag allowed", 96000, rate, 11.0 + SampleClock::mostLag - 0.01, 11.0},
                      Later{"samples behind time (a pause, a stall not made up)", 96000, rate, 14.0, 14.0},
                      Later{"a new stream's rate", 96000 + 44100, 44100, 12.0, 12.0},
                      Later{"a count that went back", 1000, rate, 12.0, 12.0}));

// A listener fed a click track at 120 beats a minute, one hop of 800 samples a delivery, each delivery reaching
// the pump `lag(t)` seconds after its newest sample at t was played, as on a busy processor.
float tempoHeardWithLag(const std::function<double(double)>& lag) {
  auto listener = std::make_shared<Listener>();
  listener->setPrivateMode(false);
  SampleClock clock;
  constexpr uint64_t hop = 800;
  constexpr uint64_t beat = 24000;
  std::vector<float> sound(14048, 0.0f);
  uint64_t end = 0;
  Heard heard;
  for (int delivery = 0; delivery < 60 * 12; ++delivery) {
    std::rotate(sound.begin(), sound.begin() + hop, sound.end());
    std::fill(sound.end() - hop, sound.end(), 0.0f);
    if ((end / hop) % (beat / hop) == 0) std::fill(sound.end() - 40, sound.end(), 0.9f);
    end += hop;
    const double played = static_cast<double>(end) / rate;
    const double now = played + lag(played);
    const SoundBlock block{sound.data(), sound.size(), delivery == 0 ? 0u : hop, rate, 1, clock.stamp(end, rate, now)};
    listener->hear(block, false);
    listener->heardAt(heard, now);
  }
  return heard.tempoGuess;
}

struct Lag {
  const char* what;
  std::function<double(double)> at;
};

void PrintTo(const Lag& lag, std::ostream* out) { *out << lag.what; }

class LateDeliveries : public ::testing::TestWithParam<Lag> {};

TEST_P(LateDeliveries, KeepTheTempo) {
  EXPECT_NEAR(tempoHeardWithLag(GetParam().at), 120.0f, 0.5f) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LateDeliveries,
    ::testing::Values(Lag{"on time", [](double) { return 0.0; }},
                      Lag{"a lag growing by 1.2 % of the time", [](double t) { return 0.012 * t; }},
                      Lag{"a lag growing for 3 s, then caught up", [](double t) { return 0.02 * std::fmod(t, 3.0); }},
                      Lag{"a lag jittering up to 80 ms", [](double t) { return 0.04 + 0.04 * std::sin(t * 7.3); }},
                      Lag{"deliveries held back and let through together",
                          [](double t) { return 0.1 - std::fmod(t, 0.1); }}));

}  // namespace
