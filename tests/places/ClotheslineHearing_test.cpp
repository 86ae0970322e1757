// The Clothesline's hearing: the level and its followers, the springs, the clouds, the flier's turns, the gust
// on kicks against the poke on onsets, the wind's reach in silence and in loud music, the swallows' steps and
// the hawk's crossing, and paused frames.
#include "places/vol4/ClotheslineHearing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "hearing/Heard.h"
#include "hearing/Hearing.h"

namespace lum {
namespace {

// Sixty frames a second.
constexpr double kFrame = 1.0 / 60.0;

// The model, the breeze and the hearing persist across frames within a test, so each frame builds
// on the one before.
class ClotheslineHearingTest : public ::testing::Test {
 protected:
  ClotheslineHearingTest() {
    hearing_.dt = kFrame;
    hearing_.aspect = 16.0f / 9.0f;
    hearing_.height = 720;
  }

  // One whole frame: the sky, then the rest; the beat moves on by `beatStep`.
  bool frame(double beatStep = 0.05, std::uint32_t forced = kNoFlier) {
    // The beat is advanced first, so the sky sees this frame's step. The sky is heard before the
    // weather, and the frame returns the weather's result.
    hearing_.beats += beatStep;
    hearClotheslineSky(model_, hearing_);
    return hearClotheslineWeather(model_, hearing_, forced, breeze_);
  }

  void playLoud(bool loud) {
    // A constant wave of 256 samples: 0.5 for loud, 0 for silence.
    wave_.assign(256, loud ? 0.5f : 0.0f);
    hearing_.wave = wave_;
  }

  ClotheslineModel model_;
  ClotheslineBreeze breeze_;
  Hearing hearing_;
  std::vector<float> wave_;
};

TEST(ClotheslineLevelTest, LevelOfTheNewestSamples) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The level is three times the root mean square, clamped to 1. ±0.1 has an RMS of 0.1, so its
  // level is 0.3. {0.5, 0.5} gives 1.5, clamped to 1. An empty wave, or one holding a NaN, gives
  // 0.
  const struct {
    std::vector<float> wave;
    float level;
  } cases[] = {
      {{}, 0.0f},
      {{0.1f, -0.1f, 0.1f, -0.1f}, 0.3f},
      {{0.5f, 0.5f}, 1.0f},  // three times the root mean square, clamped
      {{0.1f, nan}, 0.0f},
  };
  for (const auto& c : cases) EXPECT_NEAR(clotheslineLevel(c.wave), c.level, 1e-6) << c.wave.size();
}

TEST(ClotheslineLevelTest, FollowersAndSprings) {
  double value = 0.2;
  // A rise is taken at once. A fall over 3 s with a 3 s release decays by exp(-1), to about 0.331.
  followWithRelease(value, 0.9, 0.1, 3.0);
  EXPECT_EQ(value, 0.9);  // rises at once
  followWithRelease(value, 0.0, 3.0, 3.0);
  EXPECT_NEAR(value, 0.9 * std::exp(-1.0), 1e-12);

  // Half a second is 100 steps of 5 ms; a longer frame is cut to half a second.
  double springy = 0.0, speed = 0.0, byHand = 0.0, handSpeed = 0.0;
  // The hand loop updates speed first and then position with the new speed, in 5 ms steps. Exact
  // equality requires springTowards to follow the same order of operations.
  springTowards(springy, speed, 1.0, 4.84, 1.54, 0.5);
  for (int i = 0; i < 100; ++i) {
    handSpeed += 0.005 * (4.84 * (1.0 - byHand) - 1.54 * handSpeed);
    byHand += 0.005 * handSpeed;
  }
  EXPECT_EQ(springy, byHand);
  double cut = 0.0, cutSpeed = 0.0;
  // A 5 s frame gives the same result as 0.5 s, because it is cut to half a second.
  springTowards(cut, cutSpeed, 1.0, 4.84, 1.54, 5.0);
  EXPECT_EQ(cut, byHand);
  double still = 0.3, stillSpeed = 0.0;
  // A zero frame leaves the value untouched.
  springTowards(still, stillSpeed, 1.0, 4.84, 1.54, 0.0);
  EXPECT_EQ(still, 0.3);
}

TEST(ClotheslineLevelTest, DrawIsTheSplitmixFinisherAfterTheGoldenStep) {
  for (std::uint64_t seed : {0ull, 81ull, 0xFFFFFFFFFFFFFFFFull}) {
    // The seed is stepped by the golden-ratio constant and mixed by the splitmix64 finisher. The
    // top 24 bits divided by 2^24 give a draw in [0, 1).
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z ^= z >> 30;
    z *= 0xBF58476D1CE4E5B9ull;
    z ^= z >> 27;
    z *= 0x94D049BB133111EBull;
    EXPECT_EQ(clotheslineDraw(seed), static_cast<double>(z >> 40) / 16777216.0) << seed;
  }
}

TEST(ClotheslineLevelTest, FieldOfViewKeepsTheWidePictureAcross) {
  const struct {
    float aspect;
    double degrees;
  } cases[] = {{2.0f, 42.0}, {16.0f / 9.0f, 42.0}, {1.0f, 68.6}, {0.0f, 42.0}, {-1.0f, 42.0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(clotheslineFieldOfView(c.aspect) * 180.0 / 3.14159265358979, c.degrees, 0.05) << c.aspect;
  }
}

TEST_F(ClotheslineHearingTest, CloudsMoveWithSmallBeatStepsOnly) {
  const struct {
    double step;
    double moved;
  } cases[] = {{0.1, 0.15}, {1.0, 0.375}, {4.5, 0.0}, {-0.5, 0.0}, {0.0, 0.0}};
  for (const auto& c : cases) {
    const double before = model_.cloudPhase;
    frame(c.step);
    EXPECT_NEAR(model_.cloudPhase - before, c.moved, 1e-12) << c.step;
  }
}

// Paused, the frame returns false, the cloth step is 0, and the kick is neither counted nor
// gusted. lastCloudBeats catches up to the current beat, so the paused gap is never applied to the
// clouds later.
TEST_F(ClotheslineHearingTest, PausedFrameMovesOnlyTheClouds) {
  playLoud(true);
  frame();
  const ClotheslineModel before = model_;
  hearing_.paused = true;
  hearing_.kick = true;
  breeze_ = {};
  EXPECT_FALSE(frame());
  EXPECT_EQ(model_.clothDt, 0.0f);
  EXPECT_EQ(model_.kicks, before.kicks);
  EXPECT_EQ(model_.windClock, before.windClock);
  EXPECT_EQ(model_.cloudPhase, before.cloudPhase);  // bookkept, but not moved while paused
  EXPECT_EQ(model_.lastCloudBeats, hearing_.beats);
  EXPECT_EQ(breeze_.gustStrength, 0.0f);
}

TEST_F(ClotheslineHearingTest, ClothStepIsTheFrameCappedAtAThirtieth) {
  const struct {
    double dt;
    float clothDt;
  } cases[] = {{kFrame, static_cast<float>(kFrame)}, {0.5, 1.0f / 30.0f}, {-0.1, 0.0f},
               {std::numeric_limits<double>::quiet_NaN(), 0.0f}};
  for (const auto& c : cases) {
    hearing_.dt = c.dt;
    frame();
    EXPECT_EQ(model_.clothDt, c.clothDt) << c.dt;
    EXPECT_TRUE(std::isfinite(model_.windClock) && std::isfinite(model_.pump)) << c.dt;
  }
}

TEST_F(ClotheslineHearingTest, SwallowsFlyAtMostATenthOfASecondAFrame) {
  // Three swallows from seeds 40, 41 and 42.
  for (std::uint32_t i = 0; i < 3; ++i) model_.swallows[i] = startSwallow(i, 40 + i, FlightBox{});
  for (const double dt : {0.5, kFrame, 0.0, -0.1}) {
    const auto before = model_.swallows;
    hearing_.dt = dt;
    frame();
    // Swallows step by the frame capped at 0.1 s. At dt 0.5 a swallow moves at most 0.96 m; the
    // bounds assume speeds between 2.1 and 9.6 m/s, with 10% slack below.
    const double most = dt > 0.0 ? std::min(dt, 0.1) : 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
      const auto& a = before[i].position;
      const auto& b = model_.swallows[i].position;
      const double moved = std::hypot(b[0] - a[0], std::hypot(b[1] - a[1], b[2] - a[2]));
      EXPECT_LE(moved, 9.6 * most + 1e-4) << dt;
      EXPECT_GE(moved, 2.1 * most * 0.9) << dt;
    }
  }
}

TEST_F(ClotheslineHearingTest, KickThrowsAGustAndOnsetsPokeAGarment) {
  playLoud(true);
  hearing_.kick = true;
  hearing_.onset = true;
  frame();
  // A kick and an onset in the same frame give a gust of strength 1.4 between 1.19 and 1.71 high,
  // and no poke.
  EXPECT_EQ(model_.kicks, 1u);
  EXPECT_FALSE(breeze_.poked);  // the kick's gust takes the frame
  EXPECT_EQ(breeze_.gustStrength, 1.4f);
  EXPECT_GT(breeze_.gustPosition[1], 1.19f);
  EXPECT_LT(breeze_.gustPosition[1], 1.71f);

  hearing_.kick = false;
  const std::array<float, 3> thrown = model_.gustPosition;
  for (int i = 0; i < 40; ++i) {
    frame();
    ASSERT_TRUE(breeze_.poked);
    // Back into the homestead frame: every poke lands inside one garment, away from its line.
    const float dx = breeze_.poke.centre[0] + 1.799f, dz = breeze_.poke.centre[2] + 3.087f;
    const float x = dx * 0.6427876f - dz * 0.7660444f - 2.55f, z = dx * 0.7660444f + dz * 0.6427876f;
    bool inside = false;
    for (const ClotheslineGarment& g : kClotheslineGarments) {
      inside = inside || (std::abs(z - kClotheslineLineZ[g.line]) < 1e-4f && x >= g.position &&
                          x <= g.position + g.width && breeze_.poke.centre[1] <= kClotheslineHeight - 0.3f * g.height &&
                          breeze_.poke.centre[1] >= kClotheslineHeight - 0.9f * g.height);
    }
    EXPECT_TRUE(inside) << x << " " << z << " " << breeze_.poke.centre[1];
    EXPECT_EQ(breeze_.poke.radius, 0.55f);
  }
  // Between kicks the gust drifts toward +z.
  EXPECT_GT(model_.gustPosition[2], thrown[2]);  // drifts downwind between kicks
}

TEST_F(ClotheslineHearingTest, WindFollowsTheMusicAlongItsBaseDirection) {
  for (bool loud : {false, true}) {
    playLoud(loud);
    double least = 1e9, most = 0.0;
    for (int i = 0; i < 60 * 60; ++i) {
      frame();
      const double across = std::hypot(model_.wind[0], model_.wind[2]);
      least = std::min(least, across);
      most = std::max(most, across);
      // The wind's heading stays within 0.36 rad of atan2(0.287, 0.958), about 16.7°. Its strength
      // centres on 0.8 in silence and 4.3 when loud, stays within 45% to 155% of that, and swings
      // by at least 30%.
      EXPECT_LT(std::abs(std::atan2(model_.wind[0], model_.wind[2]) - std::atan2(0.2873479, 0.9578263)), 0.36);
    }
    const double strength = loud ? 4.3 : 0.8;
    EXPECT_GT(least, strength * 0.45) << loud;
    EXPECT_LT(most, strength * 1.55) << loud;
    EXPECT_GT(most - least, strength * 0.3) << loud;  // it gusts
  }
}

TEST_F(ClotheslineHearingTest, SectionsSendAWitchThenWaitEightyBeats) {
  // Entering section 1 sends a witch at once.
  hearing_.section = 1;
  frame();
  EXPECT_EQ(model_.flierKind, kWitchFlier);
  EXPECT_EQ(model_.fliersStarted, 1u);
  hearing_.section = 0;
  while (model_.flierKind != kNoFlier) frame(0.02);
  hearing_.section = 2;
  frame(0.02);
  EXPECT_EQ(model_.flierKind, kNoFlier);  // within 80 beats of the witch
  // Exactly 80 beats after the witch's start is allowed. The next flier is a hawk, at depth 40 and
  // within 10% of height 12.
  hearing_.beats = model_.flierStartBeats + 80.0;
  hearing_.section = 1;
  frame(0.0);
  EXPECT_EQ(model_.flierKind, kHawkFlier);  // never two witches running
  EXPECT_EQ(model_.flierDepth, 40.0f);
  EXPECT_GE(model_.flierHeight, 0.9f * 12.0f);
  EXPECT_LE(model_.flierHeight, 1.1f * 12.0f);
}

TEST_F(ClotheslineHearingTest, ForcedHawkFollowsTheLastAtOnce) {
  // The first forced frame only sets up the crossing, twice the span long. The hawk flies from the
  // next frame, and once it is done the next forced frame starts a second one.
  frame(0.05, kHawkFlier);
  EXPECT_EQ(model_.flierKind, kHawkFlier);
  EXPECT_EQ(model_.hawkPath.length, 2.0f * model_.flierSpan);  // its crossing is set up, not yet flown
  EXPECT_EQ(model_.hawk.distance, 0.0f);
  frame(0.05, kHawkFlier);
  EXPECT_GT(model_.hawk.distance, 0.0f);
  while (model_.flierKind == kHawkFlier) frame(0.05, kHawkFlier);
  frame(0.05, kHawkFlier);
  EXPECT_EQ(model_.flierKind, kHawkFlier);
  EXPECT_EQ(model_.fliersStarted, 2u);
}

TEST_F(ClotheslineHearingTest, HatsSendTheSwallowsInTurnAndBandsTurnTheVane) {
  Heard heard;
  heard.hat = true;
  hearing_.heard = &heard;
  std::vector<std::int32_t> sent;
  // A hat on every frame sends the swallows in order, one at a time. swallowSent is negative on
  // frames that send none, and 17 frames send exactly three.
  for (int i = 0; i < 17; ++i) {
    frame();
    if (model_.swallowSent < 0) continue;
    sent.push_back(model_.swallowSent);
    EXPECT_GT(model_.swallows[static_cast<std::size_t>(model_.swallowSent)].dash, 0.0f);  // off fast at once
  }
  EXPECT_EQ(sent, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(model_.vaneAngle, 0.0);  // no bands: the vane rests

  // With only the highest of 192 bands at full strength, the vane settles near 1.2 rad within 600
  // frames.
  std::vector<float> high(192, 0.0f);
  high[191] = 1.0f;
  hearing_.bands = high.data();
  hearing_.bandCount = high.size();
  for (int i = 0; i < 600; ++i) frame();
  EXPECT_NEAR(model_.vaneAngle, 1.2, 0.05);
}

TEST_F(ClotheslineHearingTest, PumpStrokesOnEverySecondBeatWhenLoud) {
  playLoud(true);
  hearing_.beats = 0.0;
  double duringOdd = 0.0, duringEven = 0.0;
  // A beat every two seconds: the stroke has long settled before the next.
  for (int i = 0; i < 960; ++i) {
    // At 60 frames a second, 1/120 of a beat per frame is a beat every two seconds. The beat count
    // mod 2 separates odd beats from even ones, and the first 240 frames are skipped so the pump
    // can settle.
    frame(1.0 / 120.0);
    const double phase = std::fmod(hearing_.beats, 2.0);
    if (i > 240 && phase > 1.4 && phase < 1.6) duringOdd = std::max(duringOdd, model_.pump);
    if (i > 240 && phase > 0.6 && phase < 0.9) duringEven = std::max(duringEven, model_.pump);
  }
  EXPECT_GT(duringOdd, 0.8);
  EXPECT_LT(duringEven, 0.1);
}

}  // namespace
}  // namespace lum
