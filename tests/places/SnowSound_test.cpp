// What Brooklyn keeps of the sound: the level against its own ceiling (samples that are not finite count as
// silence but still count), the quiet time that holds the snow back until the sound is heard, the lull after
// two low seconds, and band means that are negative or not finite taken as nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol3/brooklyn/SnowSound.h"

namespace lum {
namespace {

constexpr float kFrame = 1.0f / 30.0f;

TEST(SnowSound, StartsQuietUntilItHearsAPeakAndForgetsWhatIsNotFinite) {
  SnowSound sound;
  EXPECT_EQ(sound.quietTime, 10000.0f) << "a silent start snows nothing";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> wave = {0.5f, -0.5f, nan, INFINITY};
  sound.step(wave, nullptr, kFrame);
  EXPECT_FLOAT_EQ(sound.level, std::sqrt(0.5f / 4.0f)) << "four samples counted, two of them silent";
  EXPECT_FLOAT_EQ(sound.peak, 0.5f);
  EXPECT_EQ(sound.quietTime, 0.0f);
  EXPECT_FLOAT_EQ(sound.relative, 1.0f);
  const std::vector<float> hush(64, 0.003f);
  for (int i = 0; i < 14; ++i) sound.step(hush, nullptr, kFrame);
  EXPECT_NEAR(sound.quietTime, 14 * kFrame, 1e-5) << "peaks of 0.004 or less are quiet";
}

TEST(SnowSound, TwoLowSecondsMakeALull) {
  SnowSound sound;
  const std::vector<float> loud(64, 0.5f), low(64, 0.05f);
  sound.step(loud, nullptr, kFrame);
  for (int i = 0; i < 57; ++i) sound.step(low, nullptr, kFrame);
  EXPECT_FALSE(sound.lull) << "1.9 s";
  for (int i = 0; i < 6; ++i) sound.step(low, nullptr, kFrame);
  EXPECT_TRUE(sound.lull) << "2.1 s";
  sound.step(loud, nullptr, kFrame);
  EXPECT_EQ(sound.lowTime, 0.0f);
  EXPECT_TRUE(sound.lull) << "only the cats setting out clear it";
}

TEST(SnowSound, BandMeansThatAreNegativeOrNotFiniteCountAsNothing) {
  FrameUniforms uniforms{};
  uniforms.low = -1.0f;
  uniforms.mid = std::numeric_limits<float>::quiet_NaN();
  uniforms.high = 0.4f;
  SnowSound sound;
  const std::vector<float> wave(64, 0.1f);
  sound.step(wave, &uniforms, kFrame);
  EXPECT_EQ(sound.bands[0], 0.0f);
  EXPECT_EQ(sound.bands[1], 0.0f);
  EXPECT_EQ(sound.relativeBands[2], 1.0f);
  EXPECT_GT(sound.smoothTreble, 0.0f);
  EXPECT_EQ(sound.smoothBass, 0.0f);
  EXPECT_TRUE(std::isfinite(sound.smoothMid));
}

}  // namespace
}  // namespace lum
