// The Skyline on the software graphics at 160x90: LUM_SKYLINE_DIVISOR fixes the picture's size and says so (a
// bad value is ignored without a word), the city shows lit windows under a darker sky and over the river, and
// the same frame with music differs from silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol4/SkylineEffect.h"
#include "testing/LinearPicture.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

class SkylineGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  SkylineGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    environment_.set("LUM_SKYLINE_DIVISOR", "1");
    PlaceScreenTest::SetUp();
  }

  // One frame of 1/20 s, loud in every band with a kick and a tune, or silent, shown on the screen.
  testing::LinearPicture frame(SkylineEffect& place, bool music) {
    std::fill(std::begin(uniforms_.bands), std::end(uniforms_.bands), music ? 0.7f : 0.0f);
    const std::vector<float> wave(512, music ? 0.25f : 0.0f);
    Hearing hearing = screenHearing();
    hearing.bands = uniforms_.bands;
    hearing.bandCount = FrameUniforms::bandCount;
    hearing.wave = wave;
    hearing.dt = 0.05;
    hearing.beats = beats_;
    hearing.kick = music;
    hearing.melodyVoiced = hearing.melodyArrived = music;
    hearing.melodyNote = 64;
    place.hear(hearing);
    return drawAndRead(place, [&place] { return place.picture(); });
  }

  testing::ScopedEnvironment environment_;
  double beats_ = 0;
};

TEST_F(SkylineGpuTest, TheDivisorFromTheEnvironmentIsSaidAndAnyOtherValueIgnored) {
  struct Case {
    const char* value;
    bool fixed;
  };
  for (const Case& c : {Case{"2", true}, Case{"9", false}, Case{"abc", false}}) {
    SCOPED_TRACE(c.value);
    environment_.set("LUM_SKYLINE_DIVISOR", c.value);
    std::string said;
    std::unique_ptr<SkylineEffect> place = openPlace<SkylineEffect>(said);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->divisorFixed(), c.fixed);
    EXPECT_EQ(said.find("SkylineEffect 1.0: drawn at 1/2 size each way (LUM_SKYLINE_DIVISOR).\n") !=
                  std::string::npos,
              c.fixed)
        << said;
    if (!c.fixed) continue;
    frame(*place, false);
    ASSERT_TRUE(place->picture());
    EXPECT_EQ(place->picture()->description().width, kWidth / 2);
    EXPECT_EQ(place->picture()->description().height, kHeight / 2);
  }
}

TEST_F(SkylineGpuTest, TheCityLightsOverTheRiverAndChangesWithTheMusic) {
  std::unique_ptr<SkylineEffect> silent = openPlace<SkylineEffect>();
  std::unique_ptr<SkylineEffect> playing = openPlace<SkylineEffect>();
  ASSERT_TRUE(silent && playing);
  testing::LinearPicture quiet, loud;
  for (int i = 0; i < 4; ++i) {
    quiet = frame(*silent, false);
    loud = frame(*playing, true);
    beats_ += 0.1;
  }
  for (const float value : loud) ASSERT_TRUE(std::isfinite(value));
  EXPECT_GT(testing::lumaSpread(quiet), 0.3) << "not a uniform picture";
  EXPECT_GT(testing::meanDifference(quiet, loud), 0.003);
  // The mean brightness of a band of rows, from `from` to `to` of the picture's height, and how many of its
  // pixels glow warm as lamplit windows do.
  struct Band {
    double mean = 0;
    int warm = 0;
  };
  const auto band = [](const testing::LinearPicture& picture, float from, float to) {
    Band measured;
    int count = 0;
    for (std::uint32_t y = std::uint32_t(from * kHeight); y < std::uint32_t(to * kHeight); ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const float* p = &picture[(y * kWidth + x) * 4];
        measured.mean += p[0] + p[1] + p[2];
        if (p[0] > 1.5f * p[2] && p[0] > 0.08f) ++measured.warm;
        ++count;
      }
    }
    measured.mean /= count;
    return measured;
  };
  EXPECT_GT(band(loud, 0.45f, 0.6f).mean, band(quiet, 0.45f, 0.6f).mean) << "more windows lit with the music";
  EXPECT_GT(band(quiet, 0.45f, 0.6f).warm, 20) << "lit windows across the towers";
  EXPECT_EQ(band(quiet, 0.0f, 0.1f).warm, 0) << "a cool night sky overhead";
  EXPECT_GT(band(quiet, 0.7f, 1.0f).mean, 0.0) << "the river is not black";
}

}  // namespace
}  // namespace lum
