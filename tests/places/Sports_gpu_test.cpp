// The Sports place on the software graphics at 160x90, with the screen pass's depth: without a device it
// refuses with one line; made without words it says what it built and that its cards are plain white; the
// stadium at noon and at midnight are both real pictures and differ, and the silence block's raised cards
// change the picture; a bad hour is told once; on the processor, drawing only the people in view, the picture is
// the whole crowd's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "os/Log.h"
#include "places/PlaceScreenTest.h"
#include "places/vol2/HalftimeEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

class SportsGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  SportsGpuTest() : PlaceScreenTest({160, 90}) {}

  void SetUp() override {
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    depth_ = testing::makeScreenDepth(device(), size_);
    ASSERT_TRUE(depth_);
  }

  void TearDown() override {
    depth_ = {};
    PlaceScreenTest::TearDown();
  }

  // `seconds` of silent frames in steps of a quarter second, then the frame drawn and read back.
  testing::LinearPicture after(HalftimeEffect& place, double seconds) {
    for (double t = 0; t < seconds; t += 0.25) {
      Hearing hearing = screenHearing();
      hearing.dt = 0.25;
      place.hear(hearing);
    }
    testing::PlaceFrameOptions options;
    options.depth = &depth_;
    EXPECT_TRUE(testing::drawPlaceFrame(device(), place, *screen_, size_, options));
    return readHalves(*screen_);
  }

  testing::ScreenDepth depth_;
};

TEST_F(SportsGpuTest, WithoutADeviceItRefusesWithOneLine) {
  HalftimeEffect place;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(place.create(EffectContext{}));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "HalftimeEffect 1.0: halftime needs a render device.\n");
}

TEST_F(SportsGpuTest, TheStadiumByDayAndByNightWithTheSilenceBlockRaised) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_HALFTIME_HOUR", "12");
  ::testing::internal::CaptureStdout();
  std::string said;
  std::unique_ptr<HalftimeEffect> noon = openPlace<HalftimeEffect>(said);
  const std::string told = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(noon);
  EXPECT_NE(said.find("HalftimeEffect 1.0: no text here, so the cards show plain white.\n"), std::string::npos) << said;
  EXPECT_NE(told.find("HalftimeEffect 1.0: a block of 65 by 32 cards.\n"), std::string::npos) << told;
  EXPECT_NE(told.find(" triangles of stadium, 55840 people, 2080 cards.\n"), std::string::npos) << told;

  const testing::LinearPicture down = after(*noon, 1);
  EXPECT_EQ(noon->uniforms().raised, 0);
  EXPECT_GT(testing::lumaSpread(down), 0.02) << "sky, stands and pitch, not a flat picture";
  const testing::LinearPicture up = after(*noon, 4);
  EXPECT_EQ(noon->uniforms().raised, 1);
  EXPECT_GT(testing::meanDifference(down, up), 1e-4) << "the far stand's cards are up";

  // A bad hour is told once and the local hour used.
  environment.set("LUM_HALFTIME_HOUR", "12h");
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) noon->hear(screenHearing());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "HalftimeEffect 1.0: LUM_HALFTIME_HOUR=12h is not a number; ignored.\n");

  environment.set("LUM_HALFTIME_HOUR", "0");
  std::unique_ptr<HalftimeEffect> midnight = openPlace<HalftimeEffect>(said);
  ASSERT_TRUE(midnight);
  const testing::LinearPicture night = after(*midnight, 1);
  EXPECT_EQ(midnight->uniforms().floodlights, 1);
  EXPECT_GT(testing::lumaSpread(night), 0.02) << "the floodlit bowl under a night sky";
  EXPECT_GT(testing::meanDifference(down, night), 0.01);
}

TEST_F(SportsGpuTest, OnTheProcessorThePeopleInViewDrawTheWholeCrowdsPicture) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_HALFTIME_HOUR", "12");
  std::unique_ptr<HalftimeEffect> everyone = openPlace<HalftimeEffect>();
  context_.tier.processor = true;
  std::unique_ptr<HalftimeEffect> inView = openPlace<HalftimeEffect>();
  ASSERT_TRUE(everyone && inView);
  testing::PlaceFrameOptions options;
  options.depth = &depth_;
  // Each frame's people in view are handed back once it is drawn, as the live frame does.
  for (int frame = 1; frame <= 24; ++frame) {
    Hearing hearing = screenHearing();
    hearing.dt = 0.25;
    everyone->hear(hearing);
    inView->hear(hearing);
    if (frame % 8 != 0) {
      for (const auto& buffer : inView->frameWatchers()) buffer->frameCompleted();
      continue;
    }
    SCOPED_TRACE(frame);
    ASSERT_TRUE(testing::drawPlaceFrame(device(), *everyone, *screen_, size_, options));
    const testing::LinearPicture whole = readHalves(*screen_);
    ASSERT_FALSE(inView->frameWatchers().empty()) << "the people in view were handed over";
    ASSERT_TRUE(testing::drawPlaceFrame(device(), *inView, *screen_, size_, options));
    for (const auto& buffer : inView->frameWatchers()) buffer->frameCompleted();
    EXPECT_LT(testing::meanDifference(whole, readHalves(*screen_)), 1e-6);
  }
}

}  // namespace
}  // namespace lum
