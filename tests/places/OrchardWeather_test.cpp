// The orchard's weather from made-up levels: band groups over lists of any length, envelopes that follow, hold
// and fall, the wind's strength, turns, swell and flutter, the wind felt at a point, and the band sways' springs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "places/vol8/OrchardWeather.h"

namespace lum {
namespace {

// One frame at 60 frames a second.
constexpr double kFrame = 1.0 / 60;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// 192 bands in eight groups of 24. Band i holds 0.1 × (i / 24), so group k's mean is 0.1k. Bands
// 30 and 31 in group 1 are NaN and negative; they count 0, while the divisor stays 24, which gives
// 0.1 × 22 / 24.
TEST(OrchardBandGroups, EightEqualGroupsOfAnyListSkippingBadLevels) {
  std::vector<float> bands(192);
  for (std::size_t i = 0; i < bands.size(); ++i) bands[i] = static_cast<float>(i / 24) * 0.1f;
  bands[30] = std::numeric_limits<float>::quiet_NaN();
  bands[31] = -5.0f;
  const std::array<double, 8> means = orchardBandGroups(bands);
  EXPECT_DOUBLE_EQ(means[0], 0.0);
  EXPECT_NEAR(means[1], 0.1 * 22 / 24, 1e-6) << "a bad level counts 0 but keeps its place in the divisor";
  EXPECT_NEAR(means[7], 0.7, 1e-6);

  // Four bands spread over eight groups, each band filling two, so group k takes band k / 2.
  const std::vector<float> four = {0.1f, 0.2f, 0.3f, 0.4f};
  const std::array<double, 8> fromFour = orchardBandGroups(four);
  for (std::size_t k = 0; k < 8; ++k) EXPECT_NEAR(fromFour[k], four[k / 2], 1e-7) << k;

  // An empty list yields eight zero means.
  for (double mean : orchardBandGroups({})) EXPECT_EQ(mean, 0.0);
}

TEST(OrchardBandEnvelope, FollowsHoldsItsPeakAndFallsToRest) {
  OrchardBandEnvelope band;
  band.step(0.5, 0);
  EXPECT_EQ(band.envelope, 0.0) << "no time, no movement";
  // Thirty seconds of a steady 0.5.
  for (int i = 0; i < 60 * 30; ++i) band.step(0.5, kFrame);
  EXPECT_NEAR(band.envelope, 0.5, 1e-6);
  EXPECT_NEAR(band.norm, 1.0, 1e-6) << "a steady level settles its norm at 1";

  band.step(1.0, kFrame);
  EXPECT_GT(band.envelope, 0.6) << "rises within a few frames";
  // The peak is set to 1 for a known start, and a single one-second step of silence follows. The
  // envelope falls to risen × exp(-1/0.9) and the peak to exp(-1/7), decays taken from dt in one
  // step rather than frame by frame.
  band.peak = 1.0;
  const double risen = band.envelope;
  band.step(0.0, 1.0);
  EXPECT_NEAR(band.envelope, risen * std::exp(-1 / 0.9), 1e-9) << "falls with 0.9 s";
  EXPECT_NEAR(band.peak, std::exp(-1.0 / 7), 1e-9) << "the peak falls with 7 s";
  // Fifteen more seconds of silence end the envelope and norm at exactly 0, with no tiny
  // remainder.
  for (int i = 0; i < 60 * 15; ++i) band.step(0.0, kFrame);
  EXPECT_EQ(band.envelope, 0.0) << "snaps to rest";
  EXPECT_EQ(band.norm, 0.0);

  // A NaN state with a NaN level resets the envelope to 0 and starts the peak again at 0.02.
  band.envelope = kNaN;
  band.peak = kNaN;
  band.step(kNaN, kFrame);
  EXPECT_EQ(band.envelope, 0.0);
  EXPECT_EQ(band.peak, 0.02);
}

TEST(OrchardWind, StrengthFollowsTheMusicAndCalmsInSilence) {
  OrchardWind wind;
  // Three seconds with the fourth argument false settle the strength near 0.85. With it true, as
  // in silence, the strength falls to exactly 0.
  for (int i = 0; i < 60 * 3; ++i) wind.step(1.0, 0.5, 0, false, kFrame, 7);
  EXPECT_NEAR(wind.strength, 0.85, 1e-3);
  EXPECT_GT(wind.phases[0], 0.0) << "the flutter runs in a wind";
  for (int i = 0; i < 60 * 30; ++i) wind.step(1.0, 0.5, 0, true, kFrame, 7);
  EXPECT_EQ(wind.strength, 0.0);
  // Once the strength is 0, the flutter phases stop advancing and the wind felt anywhere is 0.
  const std::array<double, 16> calm = wind.phases;
  wind.step(1.0, 0.5, 0, true, kFrame, 7);
  EXPECT_EQ(wind.phases, calm) << "the flutter stands still in a dead calm";
  EXPECT_EQ(wind.localStrength(10, 3), 0.0f);

  const OrchardWind before = wind;
  // A dt of 0 changes nothing, even with section code 1, which otherwise starts a swell, as the
  // next test shows.
  wind.step(1.0, 1.0, 1, false, 0, 7);
  EXPECT_EQ(wind.strength, before.strength) << "no time, no step";
  EXPECT_EQ(wind.swell, 0.0);
}

TEST(OrchardWind, ALouderSectionSendsASwellAcrossTheOrchard) {
  OrchardWind wind;
  // Code 1 sets the front at -100 and moves it 6.5 m a second, so after one frame it stands at
  // -100 + 6.5/60.
  wind.step(0, 0, 1, false, kFrame, 7);
  EXPECT_NEAR(wind.front, -100 + 6.5 * kFrame, 1e-9);
  EXPECT_GT(wind.swell, 0.99);
  int frames = 1;
  while (wind.swell > 0 && frames < 60 * 30) {
    wind.step(0, 0, 0, false, kFrame, 7);
    ++frames;
  }
  // The swell dies once the front has travelled 125 m, after 125 / 6.5 ≈ 19.2 s, and the front
  // then reads 0.
  EXPECT_NEAR(frames * kFrame, 125 / 6.5, 0.05);
  EXPECT_EQ(wind.front, 0.0);
  EXPECT_GT(wind.driftX * wind.driftX + wind.driftZ * wind.driftZ, 0.0) << "the swell alone carries the drift";
}

TEST(OrchardWind, SectionChangesTurnItTheSameWayForTheSameSeed) {
  const auto targets = [](std::uint32_t seed) {
    OrchardWind wind;
    std::vector<double> seen;
    // Of these five codes three count as turns. The test names code 2 as a quieter section, which
    // keeps the target.
    for (std::int32_t code : {3, 4, 3, 2, 0}) {
      wind.step(0.5, 0.5, code, false, kFrame, seed);
      seen.push_back(wind.targetAngle);
    }
    EXPECT_EQ(wind.turns, 3u);
    return seen;
  };
  const std::vector<double> first = targets(11);
  EXPECT_EQ(first, targets(11));
  EXPECT_NE(first, targets(12));
  // Every target stays within 0.32 rad of straight.
  for (double angle : first) EXPECT_LE(std::fabs(angle), 0.32);
  EXPECT_EQ(first[3], first[2]) << "a quieter section keeps the direction";

  OrchardWind wind;
  wind.targetAngle = 0.3;
  // After twenty seconds the angle equals the target exactly and the turn rate is 0: the spring
  // snaps at the end instead of closing in forever.
  for (int i = 0; i < 60 * 20; ++i) wind.step(0.5, 0.5, 0, false, kFrame, 11);
  EXPECT_EQ(wind.angle, 0.3) << "the spring settles exactly on its target";
  EXPECT_EQ(wind.turnRate, 0.0);
}

TEST(OrchardWind, TheWindFeltAtAPointStaysWithinItsRange) {
  OrchardWind wind;
  // At full strength and swell with the front at 20, a grid over x -10 to 160 and z -80 to 80 is
  // sampled. The felt wind stays within 0.45 to 1.5 and reaches 1.5 exactly, so it is held at that
  // limit.
  wind.strength = 1;
  wind.swell = 1;
  wind.front = 20;
  float most = 0, least = 2;
  for (float x = -10; x < 160; x += 1.7f) {
    for (float z = -80; z < 80; z += 2.3f) {
      const float w = wind.localStrength(x, z);
      most = std::max(most, w);
      least = std::min(least, w);
    }
  }
  EXPECT_LE(most, 1.5f);
  EXPECT_GE(least, 0.45f) << "a full wind is felt everywhere";
  EXPECT_EQ(most, 1.5f) << "the gust front lifts it to the limit";

  // The noise repeats with the drift's period of 1536 m.
  wind.swell = 0;
  EXPECT_NEAR(wind.localStrength(12, -7), wind.localStrength(12 + 1536, -7), 1e-3f);
}

TEST(OrchardBandSway, EvenBandsKickOneWayOddOnesTheOtherAndLeansSettle) {
  // Even indices kick the sway velocity positive, odd ones negative. A steady 0.8 settles the lean
  // at 0.025 × 0.8 = 0.02, and forty seconds at level 0 leave the lean and sway at exactly 0.
  for (int index : {0, 1, 6, 7}) {
    SCOPED_TRACE(index);
    OrchardBandSway band;
    band.step(index, 0.8, kFrame);
    EXPECT_EQ(band.lastLevel, 0.8);
    EXPECT_EQ(band.swayVelocity > 0, index % 2 == 0);
    for (int i = 0; i < 60 * 20; ++i) band.step(index, 0.8, kFrame);
    EXPECT_NEAR(band.lean, 0.025 * 0.8, 1e-4);
    EXPECT_LE(std::fabs(band.sway), OrchardBandSway::kLimit);
    for (int i = 0; i < 60 * 40; ++i) band.step(index, 0.0, kFrame);
    EXPECT_EQ(band.lean, 0.0) << "comes to rest";
    EXPECT_EQ(band.sway, 0.0);
  }
  OrchardBandSway wild;
  // A velocity of 50 over a 0.1 s step would carry the sway well past kLimit; it is held at the
  // limit exactly, and the NaN level is stored as 0.
  wild.swayVelocity = 50;
  wild.step(2, kNaN, 0.1);
  EXPECT_EQ(std::fabs(wild.sway), OrchardBandSway::kLimit);
  EXPECT_EQ(wild.lastLevel, 0.0);
}

}  // namespace
}  // namespace lum
