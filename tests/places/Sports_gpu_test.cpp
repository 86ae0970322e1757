// The Sports place on the software graphics at 160x90, with the screen pass's depth: without a device it
// refuses with one line; made without words it says what it built and that its cards are plain white; the
// stadium at noon and at midnight are both real pictures and differ, and the silence block's raised cards
// change the picture; a bad hour is told once; on the processor, drawing only the people in view, the picture is
// the whole crowd's, and its coarser people (the torso's sides left out, hanging arms drawn as a widened torso
// front) still fill the stands as the whole people do.
#include <gtest/gtest.h>

#include <array>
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
  // Both on the processor, so both draw its coarser people. `everyone` never hands its buffer of people in view
  // back, so once its copies are spent it draws the whole crowd, as a frame without a free copy does.
  context_.tier.processor = true;
  std::unique_ptr<HalftimeEffect> everyone = openPlace<HalftimeEffect>();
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
    ASSERT_TRUE(everyone->frameWatchers().empty()) << "the whole crowd is drawn";
    ASSERT_TRUE(testing::drawPlaceFrame(device(), *everyone, *screen_, size_, options));
    const testing::LinearPicture whole = readHalves(*screen_);
    ASSERT_FALSE(inView->frameWatchers().empty()) << "the people in view were handed over";
    ASSERT_TRUE(testing::drawPlaceFrame(device(), *inView, *screen_, size_, options));
    for (const auto& buffer : inView->frameWatchers()) buffer->frameCompleted();
    EXPECT_LT(testing::meanDifference(whole, readHalves(*screen_)), 1e-6);
  }
}

// The mean colour of the stands, below the roof's lights and above the pitch: the crowd's shirts, faces and hair
// and the seats between them.
std::array<double, 3> standsColour(const testing::LinearPicture& picture, PixelSize size) {
  std::array<double, 3> sum{};
  int pixels = 0;
  for (std::uint32_t y = size.height / 4; y < size.height * 7 / 8; ++y) {
    for (std::uint32_t x = 0; x < size.width; ++x, ++pixels) {
      const std::size_t at = (std::size_t{y} * size.width + x) * 4;
      for (int c = 0; c < 3; ++c) sum[std::size_t(c)] += picture[at + std::size_t(c)];
    }
  }
  for (double& channel : sum) channel /= pixels;
  return sum;
}

TEST_F(SportsGpuTest, OnTheProcessorTheCoarserCrowdFillsTheStandsAsTheWholeOneDoes) {
  testing::ScopedEnvironment environment;
  environment.set("LUM_HALFTIME_HOUR", "20");
  std::unique_ptr<HalftimeEffect> own = openPlace<HalftimeEffect>();
  context_.tier.processor = true;
  std::unique_ptr<HalftimeEffect> processor = openPlace<HalftimeEffect>();
  ASSERT_TRUE(own && processor);
  const testing::LinearPicture whole = after(*own, 0.75);
  const testing::LinearPicture coarse = after(*processor, 0.75);
  const std::array<double, 3> a = standsColour(whole, size_), b = standsColour(coarse, size_);
  // Without the torso's front the stands lose a fifth of their red, without the hanging arms' width a fiftieth.
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(b[c], a[c], 0.015 * a[c]) << "channel " << c;
  EXPECT_LT(testing::meanDifference(whole, coarse), 0.008);
}

}  // namespace
}  // namespace lum
