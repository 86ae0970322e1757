// The campfire pasture on the software graphics, opened once at a small size: a night picture that is far from
// uniform, statistics in their order, and the environment's settings taken or refused with their lines.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effect/MeasuredDeadlines.h"
#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol2/camping/CampingEffect.h"
#include "testing/LinearPicture.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

// A small size keeps the software device fast; the picture read back holds four floats for each of
// these pixels.
constexpr std::uint32_t kWidth = 160, kHeight = 90;

class CampingGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  CampingGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    // The effect's deadlines point at this fixture's member, so it must outlive the effect, which
    // TearDown drops first.
    context_.deadlines = &deadlines_;
    context_.launch = 3;
  }

  void TearDown() override {
    // The effect goes before the base fixture tears down the device it was created on.
    effect_.reset();
    PlaceScreenTest::TearDown();
  }

  // Feeds one frame of hearing to the effect, then draws it and reads the picture back. The wave's
  // phase moves with the frame count, so successive frames hear different sound; silence gives a
  // flat zero wave and no tracker pulse.
  std::vector<float> frame(bool music) {
    ++frames_;
    for (std::size_t i = 0; i < wave_.size(); ++i) wave_[i] = music ? 0.3f * std::sin(0.05f * float(i + frames_)) : 0.0f;
    Hearing hearing;
    hearing.wave = wave_;
    // At 30 frames a second, half a beat a frame works out to 15 beats a second; by frame 3 the
    // clock reads 0.1 s and 1.5 beats.
    hearing.beats = frames_ * 0.5;
    hearing.trackerPulsed = music;
    hearing.dt = 1.0 / 30;
    hearing.seconds = frames_ / 30.0;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = float(kWidth) / kHeight;
    effect_->hear(hearing);
    // The picture is fetched inside the callback, after drawing, so the read-back gets the target
    // used for this frame.
    return drawAndRead(*effect_, [&] { return effect_->picture().get(); });
  }

  MeasuredDeadlines deadlines_;
  std::unique_ptr<CampingEffect> effect_;
  std::vector<float> wave_ = std::vector<float>(512, 0.0f);
  int frames_ = 0;
};

TEST_F(CampingGpuTest, ANightPastureIsDrawnAndTheSettingsAreTakenOrRefused) {
  testing::ScopedEnvironment environment;
  // "some" is not a number and must be refused, while "1.2" is a valid light and must be taken
  // silently.
  environment.set("LUM_CAMPING_EFFORT", "some");
  environment.set("LUM_CAMPING_LIGHT", "1.2");
  effect_ = std::make_unique<CampingEffect>();
  ::testing::internal::CaptureStderr();
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(effect_->create(context_)) << said();
  ::testing::internal::GetCapturedStdout();
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("CampingEffect 2.0: LUM_CAMPING_EFFORT=some is ignored; it must lie between 0 and 1.\n"),
            std::string::npos)
      << "text that is no number is refused, not read as 0: " << errors;
  EXPECT_EQ(errors.find("LUM_CAMPING_LIGHT"), std::string::npos) << errors;

  ::testing::internal::CaptureStdout();
  std::vector<float> picture;
  // Only the third frame's picture is kept; three frames with music give the effect time to settle
  // past its first frame.
  for (int i = 0; i < 3; ++i) picture = frame(true);
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(picture.size(), std::size_t{kWidth} * kHeight * 4);
  EXPECT_GT(testing::greenSpread(picture), 0.1) << "the fire, the cows and the night sky";
  EXPECT_EQ(effect_->light(), 1.2f);
  // The live scene's light scale is twice the taken light: 1.2 gives 2.4.
  EXPECT_EQ(effect_->liveScene().lightScale, 2.4f);
  EXPECT_GT(effect_->effort(), 0.0f) << "the effort follows the trace scale";
  // The fire at the bottom middle is brighter than the sky at the top.
  const auto brightness = [&](std::uint32_t x, std::uint32_t y) {
    const float* p = &picture[(std::size_t{y} * kWidth + x) * 4];
    return p[0] + p[1] + p[2];
  };
  float fire = 0;
  // Takes the brightest pixel of the middle column's lower half and compares it with row 2 of the
  // same column.
  for (std::uint32_t y = kHeight / 2; y < kHeight; ++y) fire = std::max(fire, brightness(kWidth / 2, y));
  EXPECT_GT(fire, 4 * brightness(kWidth / 2, 2));

  std::vector<StatLine> lines;
  effect_->statistics(lines);
  ASSERT_EQ(lines.size(), 6u);
  const char* names[] = {"embers", "surges", "cow_locks", "groove", "light", "effort"};
  // The statistics come in a fixed order, and the names are checked position by position.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].name, names[i]);
  // Index 2 is "cow_locks", so this checks that the cows' locks were counted.
  EXPECT_GT(lines[2].count, 0u) << "the cows have locks";
}

}  // namespace
}  // namespace lum
