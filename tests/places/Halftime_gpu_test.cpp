// Sports on the software graphics at 320x180: on the processor its crowd is drawn coarser (the torso's sides left
// out, hanging arms drawn as a widened torso front) and still fills the stands as the whole crowd does.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/PlaceScreenTest.h"
#include "places/vol2/HalftimeEffect.h"
#include "render/ComputeFixture.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"
#include "testing/ScopedEnvironment.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;
constexpr int kFrames = 3;

class HalftimeGpuTest : public testing::PlaceScreenTest<testing::ComputeDeviceTest> {
 protected:
  HalftimeGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    // The evening's light, whatever the hour the test runs at.
    environment_.set("LUM_HALFTIME_HOUR", std::string("20"));
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    depth_ = testing::makeScreenDepth(*device_, {kWidth, kHeight});
    ASSERT_TRUE(depth_);
  }

  void TearDown() override {
    depth_ = {};
    PlaceScreenTest::TearDown();
  }

  // A few frames at 30 a second in silence; the last is read back.
  testing::LinearPicture play(HalftimeEffect& place) {
    wave_.assign(512, 0.0f);
    testing::LinearPicture picture;
    for (int frame = 0; frame < kFrames; ++frame) {
      Hearing hearing = screenHearing();
      hearing.wave = wave_;
      hearing.dt = 1.0 / 30.0;
      place.hear(hearing);
      testing::PlaceFrameOptions options;
      options.depth = &depth_;
      EXPECT_TRUE(testing::drawPlaceFrame(*device_, place, *screen_, {kWidth, kHeight}, options));
      for (const auto& buffer : place.frameWatchers()) buffer->frameCompleted();
      picture = readHalves(*screen_);
    }
    return picture;
  }

  testing::ScopedEnvironment environment_;
  testing::ScreenDepth depth_;
  std::vector<float> wave_;
};

// The mean colour of the stands, below the roof's lights and above the pitch: the crowd's shirts, faces and hair
// and the seats between them.
std::array<double, 3> standsColour(const testing::LinearPicture& picture) {
  std::array<double, 3> sum{};
  int pixels = 0;
  for (std::uint32_t y = kHeight / 4; y < kHeight * 7 / 8; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x, ++pixels) {
      const std::size_t at = (std::size_t{y} * kWidth + x) * 4;
      for (int c = 0; c < 3; ++c) sum[std::size_t(c)] += picture[at + std::size_t(c)];
    }
  }
  for (double& channel : sum) channel /= pixels;
  return sum;
}

TEST_F(HalftimeGpuTest, OnTheProcessorTheCoarserCrowdFillsTheStandsAsTheWholeOneDoes) {
  auto own = openPlace<HalftimeEffect>();
  ASSERT_TRUE(own);
  const testing::LinearPicture whole = play(*own);
  own.reset();
  context_.tier.processor = true;
  auto processor = openPlace<HalftimeEffect>();
  ASSERT_TRUE(processor);
  const testing::LinearPicture coarse = play(*processor);
  const std::array<double, 3> a = standsColour(whole), b = standsColour(coarse);
  // Without the torso's front the stands lose a fifth of their red, without the hanging arms' width a fiftieth.
  for (std::size_t c = 0; c < 3; ++c) EXPECT_NEAR(b[c], a[c], 0.015 * a[c]) << "channel " << c;
  EXPECT_LT(testing::meanDifference(whole, coarse), 0.008);
}

}  // namespace
}  // namespace lum
