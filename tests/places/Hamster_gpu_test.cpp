// The Hamsters on the software graphics at 160x90: nothing shows while the bedroom bakes its twelve bands,
// then the cage shows and its wheel turns with the music; drawn smaller with LUM_HAMSTER_LIVE_DIVISOR the live
// things look as drawn directly, and a dash (LUM_HAMSTER_DASH) takes the wheel's runner across the cage floor,
// leaving the desk in front of the tray as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol4/HamsterEffect.h"
#include "places/vol4/HamsterLive.h"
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

TEST_F(HamsterGpuTest, SmallerLayersLookAsDrawnDirectly) {
  std::unique_ptr<HamsterEffect> direct = openPlace<HamsterEffect>();
  environment_.set("LUM_HAMSTER_LIVE_DIVISOR", "2");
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
  EXPECT_EQ(direct->liveLayer(), nullptr);
  EXPECT_LT(testing::meanDifference(straight, stretched), 0.05);
}

// Two cages hear the same music; in one a dash starts on the first frame. A third of the way through it the
// runner has left the wheel and runs on the cage floor: the cage looks different, but the desk in front of the
// tray is the same in both, with no hamster running along it.
TEST_F(HamsterGpuTest, ADashRunsInsideTheCageAndNotOnTheDesk) {
  // A place looks for LUM_HAMSTER_DASH on its first frame: the still one has heard its first before it is set.
  std::unique_ptr<HamsterEffect> still = openPlace<HamsterEffect>();
  ASSERT_TRUE(still);
  testing::LinearPicture calm = frame(*still, true);
  environment_.set("LUM_HAMSTER_DASH", "1");
  std::unique_ptr<HamsterEffect> dashing = openPlace<HamsterEffect>();
  ASSERT_TRUE(dashing);
  testing::LinearPicture running = frame(*dashing, true);
  beats_ += 0.2;
  for (int i = 1; i < 14; ++i) {
    calm = frame(*still, true);
    running = frame(*dashing, true);
    beats_ += 0.2;
  }
  ASSERT_TRUE(dashing->cage().inDash(dashing->cage().lastBeats));
  ASSERT_FALSE(still->cage().inDash(still->cage().lastBeats));
  EXPECT_GT(dashing->cage().offWheel, 0.9f);
  const float aspect = float(kWidth) / float(kHeight);
  const std::uint32_t deskTop =
      std::uint32_t(std::ceil(projectHamsterPoint(0.0f, -0.03f, -0.17f, aspect).y * float(kHeight))) + 1;
  const std::uint32_t cageTop = std::uint32_t(projectHamsterPoint(0.0f, 0.3f, -0.17f, aspect).y * float(kHeight));
  ASSERT_LT(deskTop, kHeight);
  const auto rowsDiffer = [&](std::uint32_t from, std::uint32_t to) {
    double sum = 0;
    for (std::size_t i = std::size_t{from} * kWidth * 4; i < std::size_t{to} * kWidth * 4; ++i) {
      sum += std::fabs(calm[i] - running[i]);
    }
    return sum / double((to - from) * kWidth * 4);
  };
  EXPECT_LT(rowsDiffer(deskTop, kHeight), 1e-4) << "the desk in front of the tray";
  EXPECT_GT(rowsDiffer(cageTop, deskTop), 2e-3) << "the runner has moved inside the cage";
}

}  // namespace
}  // namespace lum
