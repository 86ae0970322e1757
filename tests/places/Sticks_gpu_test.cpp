// Passion drawn on the software graphics at 160×90: beats of a loud wave push the sticks, whose strokes are
// added over the faded last canvas and shown; silence draws them unpushed. The MEASURES table closes a verbose run.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "os/Log.h"
#include "places/PlaceScreenTest.h"
#include "places/vol2/SticksEffect.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

class SticksGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  SticksGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    context_.launch = 5;
    bands_.assign(192, 0.0f);
    wave_.assign(512, 0.0f);
  }

  // `count` frames a sixtieth of a second each at 120 beats a minute, loud or silent; the last one read back.
  std::vector<float> frames(SticksEffect& place, int count, bool loud) {
    std::vector<float> picture;
    for (int i = 0; i < count; ++i) {
      ++frame_;
      for (std::size_t k = 0; k < wave_.size(); ++k) wave_[k] = loud ? 0.7f * float((k / 8) % 2) - 0.35f : 0.0f;
      for (std::size_t b = 0; b < bands_.size(); ++b) bands_[b] = loud ? 0.6f - 0.002f * float(b) : 0.0f;
      Hearing hearing = screenHearing();
      hearing.wave = wave_;
      hearing.bands = bands_.data();
      hearing.bandCount = bands_.size();
      hearing.dt = 1 / 60.0;
      hearing.beats = frame_ * 2.0 / 60.0;
      place.hear(hearing);
      picture = drawAndRead(place, [&] { return place.canvas().get(); });
    }
    return picture;
  }

  std::vector<float> bands_;
  std::vector<float> wave_;
  int frame_ = 0;
};

TEST_F(SticksGpuTest, MusicPushesTheSticksIntoTrailsThatSilenceLacks) {
  std::string said;
  std::unique_ptr<SticksEffect> loud = openPlace<SticksEffect>(said);
  for (const std::string& r : refusals()) ADD_FAILURE() << r;
  ASSERT_TRUE(loud);
  const std::vector<float> music = frames(*loud, 45, true);
  EXPECT_GT(testing::lumaSpread(music), 0.01) << "strokes on the night";
  EXPECT_EQ(statistic(*loud, "sticks"), 24);
  EXPECT_GE(statistic(*loud, "pushes"), 1);
  EXPECT_GE(statistic(*loud, "fastest"), statistic(*loud, "kept"));

  frame_ = 0;
  std::unique_ptr<SticksEffect> quiet = openPlace<SticksEffect>(said);
  ASSERT_TRUE(quiet);
  const std::vector<float> silence = frames(*quiet, 45, false);
  EXPECT_EQ(statistic(*quiet, "pushes"), statistic(*loud, "pushes")) << "every new beat pushes, silent or not";
  EXPECT_EQ(statistic(*quiet, "fastest"), 0) << "but a silent push moves nothing";
  EXPECT_GT(testing::meanDifference(music, silence), 0.002);

  const bool wasVerbose = verbose();
  setVerbose(true);
  ::testing::internal::CaptureStdout();
  loud.reset();
  flushLog();
  const std::string table = ::testing::internal::GetCapturedStdout();
  setVerbose(wasVerbose);
  EXPECT_NE(table.find("SticksEffect 1.0: MEASURES over the run, one row a room (rule in the room's corner)\n"),
            std::string::npos);
  EXPECT_NE(table.find("\nrule  pinned%"), std::string::npos);
  EXPECT_NE(table.find("thrusters, share of all the push: middle (loudness) "), std::string::npos);
  std::size_t rows = 0;
  for (std::size_t at = table.find("\n   3  "); at != std::string::npos; at = table.find("\n   3  ", at + 1)) ++rows;
  EXPECT_EQ(rows, 24u);
}

// The share of the picture lit above `share` of its brightest pixel, by each pixel's brightest channel.
double litAbove(const std::vector<float>& picture, float share) {
  float brightest = 0;
  for (std::size_t i = 0; i < picture.size(); i += 4) {
    brightest = std::max({brightest, picture[i], picture[i + 1], picture[i + 2]});
  }
  std::size_t lit = 0;
  for (std::size_t i = 0; i < picture.size(); i += 4) {
    if (std::max({picture[i], picture[i + 1], picture[i + 2]}) > share * brightest) ++lit;
  }
  return double(lit) / double(picture.size() / 4);
}

// Pushed by the music the sticks move all the time, and what each one leaves behind must stay a faint echo of
// it: carried on whole from frame to frame, a moving stick's trail shows nearly as bright as the stick, its ends
// rule a sheet across the picture, and a fifth of the picture or more glows above a tenth of the brightest stick.
TEST_F(SticksGpuTest, WithMusicTheSticksStandOutOfTheirEchoes) {
  std::unique_ptr<SticksEffect> place = openPlace<SticksEffect>();
  ASSERT_TRUE(place);
  EXPECT_LT(litAbove(frames(*place, 75, true), 0.1f), 0.12) << "the echoes are fainter than the sticks";
}

}  // namespace
}  // namespace lum
