// The Hamsters on the software graphics at 160x90: nothing shows while the bedroom bakes its twelve bands,
// then the cage shows and its wheel turns with the music; drawn smaller with LUM_HAMSTER_LIVE_DIVISOR the live
// things look as drawn directly, and LUM_HAMSTER_DASH starts a dash drawn in its own smaller layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol4/HamsterEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 160;
constexpr std::uint32_t kHeight = 90;

class HamsterGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  HamsterGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  // One frame of 1/10 s at two beats a second, loud with a kick each frame or silent, shown on the screen.
  testing::LinearPicture frame(HamsterEffect& place, bool music) {
    const std::vector<float> wave(512, music ? 0.2f : 0.0f);
    Hearing hearing = screenHearing();
    hearing.wave = wave;
    hearing.dt = 0.1;
    hearing.rate = music ? 2.0 : 0.0;
    hearing.beats = beats_;
    hearing.kick = music;
    place.hear(hearing);
    testing::PlaceFrameOptions options;
    options.reads = [&place](std::vector<const RenderTarget*>& reads) {
      for (const RenderTarget* layer : place.bedroom()) {
        if (layer) reads.push_back(layer);
      }
      if (place.liveLayer()) reads.push_back(place.liveLayer());
      if (place.dashLayer()) reads.push_back(place.dashLayer());
    };
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, place, *screen_, {kWidth, kHeight}, options));
    return readHalves(*screen_);
  }

  testing::ScopedEnvironment environment_;
  double beats_ = 0;
};

TEST_F(HamsterGpuTest, TheCageShowsOnceBakedAndItsWheelTurnsWithTheMusic) {
  std::unique_ptr<HamsterEffect> silent = openPlace<HamsterEffect>();
  std::unique_ptr<HamsterEffect> playing = openPlace<HamsterEffect>();
  ASSERT_TRUE(silent && playing);
  testing::LinearPicture quiet = frame(*silent, false);
  EXPECT_LT(testing::lumaSpread(quiet), 1e-6) << "nothing while the bedroom bakes";
  for (int i = 0; i < 11; ++i) frame(*silent, false);
  EXPECT_TRUE(silent->bakeDone());
  testing::LinearPicture loud;
  for (int i = 0; i < 12; ++i) {
    loud = frame(*playing, true);
    beats_ += 0.2;
  }
  quiet = frame(*silent, false);
  for (const float value : loud) ASSERT_TRUE(std::isfinite(value));
  EXPECT_GT(testing::lumaSpread(quiet), 0.3) << "the bedroom and the cage";
  EXPECT_GT(playing->cage().gait, 0.5f);
  EXPECT_GT(testing::meanDifference(quiet, loud), 0.0004) << "the runner, the wheel and the bedding move";
}

TEST_F(HamsterGpuTest, SmallerLayersLookAsDrawnDirectlyAndADashGetsItsOwn) {
  std::unique_ptr<HamsterEffect> direct = openPlace<HamsterEffect>();
  environment_.set("LUM_HAMSTER_LIVE_DIVISOR", "2");
  environment_.set("LUM_HAMSTER_DASH", "1");
  std::unique_ptr<HamsterEffect> smaller = openPlace<HamsterEffect>();
  ASSERT_TRUE(direct && smaller);
  testing::LinearPicture straight, stretched;
  for (int i = 0; i < 14; ++i) {
    straight = frame(*direct, false);
    stretched = frame(*smaller, false);
  }
  ASSERT_TRUE(smaller->liveLayer());
  EXPECT_EQ(smaller->liveLayer()->description().width, kWidth / 2);
  EXPECT_EQ(smaller->liveLayer()->description().height, kHeight / 2);
  ASSERT_TRUE(smaller->dashLayer()) << "the dash started on the first frame";
  EXPECT_EQ(smaller->dashLayer()->description().width, kWidth / 4);
  EXPECT_EQ(direct->liveLayer(), nullptr);
  EXPECT_LT(testing::meanDifference(straight, stretched), 0.05);
}

}  // namespace
}  // namespace lum
