// The terrace's donkey: silence and hushes set it out, the music's return makes it stubborn until it gives in
// (on a bar with beats, at a gesture's end without), a start by the die walks freely for its first stretch, a
// plate in its path makes it stand, the long silent wait between crossings, its gestures' poses and its log line.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "places/vol3/calderine/TavernaDonkey.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// Every frame is a thirtieth of a second, so `run` takes seconds × 30 rounded frames: 2.0 s is 60
// frames, 1.6 s is 48 and 47.4 s is 1422.
constexpr double kFrame = 1.0 / 30.0;

// Peak and level get the same value, and every other input keeps the `DonkeyInputs` default. The
// default 0.3 stands for music playing.
DonkeyInputs playing(float level = 0.3f) {
  DonkeyInputs in;
  in.dt = kFrame;
  in.peak = level;
  in.level = level;
  return in;
}

DonkeyInputs silent() { return playing(0.0f); }

// Steps the same inputs on every frame, so anything the donkey decides comes from its own timers
// and not from changing inputs.
void run(TavernaDonkey& donkey, const DonkeyInputs& in, double seconds) {
  for (int n = 0; n < int(std::lround(seconds / kFrame)); ++n) donkey.step(in);
}

TEST(TavernaDonkey, SetsOutOnTheFrameTheSilenceReachesASecondAndAHalf) {
  TavernaDonkey donkey;
  run(donkey, playing(), 2.0);
  int frames = 0;
  while (donkey.quiet == 0 && frames < 100) {
    donkey.step(silent());
    ++frames;
    // Crossing must turn true on exactly the frame that `quiet` becomes 2, the silence reason.
    // Before that frame the loop sees quiet at 0 and crossing false.
    EXPECT_EQ(donkey.crossing, donkey.quiet == 2) << frames;
  }
  // 45 frames at 30 a second is the second and a half of silence.
  EXPECT_NEAR(frames, 45, 1);
  EXPECT_FALSE(donkey.byTheDie);
  run(donkey, silent(), 2.0);
  // Two seconds at 0.9 from 9.5 puts it near 7.7.
  EXPECT_NEAR(donkey.x(), 9.5f - 0.9f * 2.0f, 0.05f) << "walking freely at 0.9 a second";
}

// A hush sends it out at once; when the music comes back to nine tenths of its level before the hush, the donkey
// stands stubbornly, and without beats gives in only as a gesture ends.
TEST(TavernaDonkey, AHushSendsItOutAndTheMusicsReturnMakesItStubborn) {
  TavernaDonkey donkey(3);
  run(donkey, playing(0.4f), 40.0);
  run(donkey, playing(0.1f), 3.0);
  // The level stays at 0.1, so only the section change marks the hush, and the crossing is
  // recorded under quiet reason 1.
  DonkeyInputs hush = playing(0.1f);
  hush.section = 2;
  donkey.step(hush);
  ASSERT_TRUE(donkey.crossing);
  EXPECT_EQ(donkey.quiet, 1u);
  EXPECT_NEAR(donkey.quietLevel, 0.323, 0.01) << "the slow level when the music hushed";
  run(donkey, playing(0.1f), 2.0);
  EXPECT_EQ(donkey.stand, 0.0f);
  const float walked = donkey.walked;
  // 0.4 is back above nine tenths of the 0.323 held level (about 0.29). It turns stubborn within
  // the first 0.6 s, so it walked less than 0.54.
  run(donkey, playing(0.4f), 2.0);
  EXPECT_EQ(donkey.quiet, 0u);
  EXPECT_EQ(donkey.stand, 1.0f) << "stubborn while the music plays";
  EXPECT_LT(donkey.walked - walked, 0.9f * 0.6f);
  std::uint32_t gestures = donkey.gestures;
  // The cap is 3000 frames, 100 s. The count is carried from the previous frame, so a rise in
  // `gestures` on the giving-in frame means a gesture ended then.
  for (int n = 0; n < 3000 && !donkey.gaveIn; ++n) {
    donkey.step(playing(0.4f));
    if (donkey.changes.gaveIn) {
      EXPECT_GT(donkey.gestures, gestures) << "only as a gesture ends";
    }
    gestures = donkey.gestures;
  }
  EXPECT_TRUE(donkey.gaveIn);
}

TEST(TavernaDonkey, WithBeatsItGivesInOnlyOnANewBar) {
  TavernaDonkey donkey;
  DonkeyInputs in = playing();
  in.beating = true;
  in.forced = true;
  donkey.step(in);
  ASSERT_TRUE(donkey.crossing);
  in.forced = false;
  int bars = 0;
  // A new bar comes every 60 frames (two seconds), and `barId` rises with it; the cap is ten
  // minutes.
  for (int n = 0; n < 30 * 600 && !donkey.gaveIn; ++n) {
    in.newBar = n % 60 == 59;
    in.barId = std::uint32_t(n / 60);
    donkey.step(in);
    if (donkey.changes.gaveIn) {
      EXPECT_TRUE(in.newBar);
    }
    bars += in.newBar ? 1 : 0;
  }
  EXPECT_TRUE(donkey.gaveIn);
  EXPECT_GT(bars, 0);
}

TEST(TavernaDonkey, ACrossingByTheDieWalksFreelyForItsFirstStretch) {
  TavernaDonkey donkey;
  DonkeyInputs in = playing();
  in.section = 4;
  in.sectionDraw = 0.05;
  donkey.step(in);
  ASSERT_TRUE(donkey.crossing);
  EXPECT_TRUE(donkey.byTheDie);
  run(donkey, playing(), 3.9);
  EXPECT_EQ(donkey.stand, 0.0f);
  // 9.5 − 0.9 × 3.9 ≈ 5.99: no standing for the whole first stretch, though music plays.
  EXPECT_NEAR(donkey.x(), 5.99f, 0.05f);
  run(donkey, playing(), 1.0);
  EXPECT_GT(donkey.stand, 0.5f) << "past x 5.93 the music makes it stand";
}

TEST(TavernaDonkey, APlateInItsPathMakesItStandUntilTheWayIsClearForEightTenths) {
  TavernaDonkey donkey;
  run(donkey, silent(), 1.6);
  ASSERT_TRUE(donkey.crossing);
  run(donkey, silent(), 1.0);
  DonkeyInputs danger = silent();
  danger.dangerAhead = true;
  // Danger lasts half a second. After it clears, the donkey still stands 0.75 s and is walking
  // again by 1.25 s, which brackets the eight tenths.
  run(donkey, danger, 0.5);
  EXPECT_EQ(donkey.stand, 1.0f);
  const float walked = donkey.walked;
  run(donkey, silent(), 0.75);
  EXPECT_EQ(donkey.walked, walked) << "lingering";
  run(donkey, silent(), 0.5);
  EXPECT_GT(donkey.walked, walked);
}

TEST(TavernaDonkey, WaitsThirtyFiveToSixtySilentSecondsBetweenCrossings) {
  TavernaDonkey donkey;
  DonkeyInputs quiet = silent();
  quiet.lookDraw = 0.5f;
  // lookDraw 0.5 fixes the wait at 35 + 25 × 0.5 = 47.5 s. The 47.4 s and 0.2 s runs below
  // straddle that moment.
  run(donkey, quiet, 1.6);
  ASSERT_TRUE(donkey.crossing);
  for (int n = 0; n < 30 * 20 && donkey.crossing; ++n) donkey.step(quiet);
  ASSERT_FALSE(donkey.crossing);
  EXPECT_EQ(donkey.crossings, 1u);
  EXPECT_EQ(donkey.quietTime, 0.0) << "cleared at the end of the crossing";
  run(donkey, quiet, 47.4);
  EXPECT_FALSE(donkey.crossing);
  run(donkey, quiet, 0.2);
  EXPECT_TRUE(donkey.crossing) << "35 + 25 x 0.5 seconds of silence";
}

TEST(DonkeyGestures, PosesAreStillOutsideTheGestureAndWholeHalfwayThrough) {
  for (std::uint32_t count = 0; count < 40; ++count) {
    const DonkeyGesture g = donkeyGesture(count, 2);
    ASSERT_LE(g.kind, 3u);
    EXPECT_GE(g.leadIn, 0.3);
    EXPECT_GT(g.length, 0.0);
    // The checked times are the start, halfway through the lead-in, just after the end and a
    // second after. At each of them every pose value must be zero.
    for (const double t : {0.0, 0.5 * g.leadIn, g.leadIn + g.length + 0.01, g.leadIn + g.length + 1}) {
      const GestureValues v = gestureValues(1.0f, g, t);
      EXPECT_EQ(v.look + v.ears + v.wiggle + v.shake, 0.0f) << count << " at " << t;
    }
    const GestureValues midway = gestureValues(1.0f, g, g.leadIn + 0.5 * g.length);
    if (g.kind == 1 || g.kind == 0) {
      EXPECT_NEAR(midway.look, g.amplitude, 1e-5) << count;
    } else if (g.kind == 2) {
      EXPECT_NEAR(midway.ears, 1.0f, 1e-5) << count;
    }
    // A first argument of zero gives no ears even at the gesture's middle.
    EXPECT_EQ(gestureValues(0.0f, g, g.leadIn + 0.5 * g.length).ears, 0.0f) << "not while walking";
  }
}

TEST(TavernaDonkey, LogsItsSettingOutWhenAsked) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_TAV_THROW_LOG", "1");
  TavernaDonkey donkey;
  DonkeyInputs in = playing();
  in.forced = true;
  donkey.step(in);
  ::testing::internal::CaptureStderr();
  donkey.log(1.0, 3, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "donkey sets out 1.00 (quiet 0, section 0)\n");
}

}  // namespace
}  // namespace lum
