// The dancer's portrait on the software graphics: the figure drawn into the lower part of its square, in its
// colour, with its edges smoothed; one drawing for each successful preparation; the portrait made again only
// when its side changes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Hearing.h"
#include "places/vol1/dancer/Shoetap.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "testing/LinearPicture.h"
#include "testing/RefusingPasses.h"

namespace lum {
namespace {

constexpr unsigned kSide = 128;

// Frame passes that only count the render passes asked of them.
class CountingPasses final : public testing::RefusingPasses {
 public:
  // Each request for a render pass is counted and answered with no pass scope, so the tests look
  // only at how many passes encodePortrait asks for.
  std::unique_ptr<PassScope> renderPass(const PassDescription&) override {
    ++passes;
    return nullptr;
  }

  int passes = 0;
};

class ShoetapPortraitTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // If the device from DeviceTest failed to set up, the dancer is not created, because it needs
    // a working device.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(dancer_.create(*device_)) << said();
    dancer_.standOn(ShoetapFloor{30, 1, true, 11, false, true});
    uniforms_ = FrameUniforms{};
    // Ninety frames at 60 frames a second and 0.05 beats a frame end at 1.5 seconds and 4.5 beats.
    // Every twentieth frame (20, 40, 60 and 80) is marked as an onset, so the figure has moved
    // before any portrait is prepared.
    for (int frame = 1; frame <= 90; ++frame) {
      const double beats = frame * 0.05;
      dancer_.dance(ShoetapClock{frame / 60.0, 1 / 60.0}, ShoetapSound{1, 0.8f, frame % 20 == 0}, beats);
    }
  }

  void TearDown() override {
    // The dancer is replaced by a default one before DeviceTest::TearDown, so whatever it holds is
    // dropped while the device is still there.
    dancer_ = Shoetap{};
    DeviceTest::TearDown();
  }

  // Draws the prepared portrait and reads it back.
  testing::LinearPicture drawn() {
    // The portrait is encoded and run on the device at once. The vertex buffer is then told the
    // frame is done, as the tests do after each frame, and the target is read back as a linear
    // RGBA picture.
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) { dancer_.encodePortrait(passes, uniforms_); }));
    dancer_.vertexBuffer()->frameCompleted();
    return readHalves(*dancer_.portrait());
  }

  Shoetap dancer_;
  FrameUniforms uniforms_;
};

TEST_F(ShoetapPortraitTest, DrawsTheFigureStandingNearTheBottomInItsColour) {
  // A refused preparation leaves nothing to draw, so the test stops here if this one fails.
  ASSERT_TRUE(dancer_.preparePortrait(kSide, 2, 0));
  const testing::LinearPicture picture = drawn();
  ASSERT_EQ(picture.size(), std::size_t{kSide} * kSide * 4);
  // Rows grow downward, so the feet give the largest covered y and the head the smallest. The
  // starting values -1 and kSide are replaced by the first covered texel.
  int lowest = -1;
  int highest = kSide;
  int covered = 0;
  int edge = 0;
  double red = 0;
  double green = 0;
  double blue = 0;
  for (unsigned y = 0; y < kSide; ++y) {
    for (unsigned x = 0; x < kSide; ++x) {
      const float* texel = &picture[(y * kSide + x) * 4];
      // Texels with alpha at or below 0.01 count as empty.
      if (texel[3] <= 0.01f) continue;
      lowest = std::max(lowest, static_cast<int>(y));
      highest = std::min(highest, static_cast<int>(y));
      // Partly covered texels (alpha between 0.01 and 0.99) show smoothing. Only fully covered
      // ones add to the colour sums, so the edge blend does not dilute the measured hue.
      if (texel[3] < 0.99f) ++edge;
      if (texel[3] >= 0.99f) {
        ++covered;
        red += texel[0];
        green += texel[1];
        blue += texel[2];
      }
    }
  }
  // 0.95 × 128 = 121.6, so the lowest covered row must lie between 120 and 123.
  EXPECT_NEAR(lowest, 0.95 * kSide, 2.0) << "the feet stand at 95 percent of the height";
  EXPECT_GT(highest, 4) << "the head inside the picture";
  // With the feet near row 121.6, a head above row 57.6 makes the figure more than 64 rows tall.
  EXPECT_LT(highest, 0.45 * kSide) << "a figure a little over half the picture tall";
  EXPECT_GT(covered, 400) << "a figure, not a few strokes";
  // Unsigned division gives 16384 / 3 = 5461 texels as the upper bound.
  EXPECT_LT(covered, kSide * kSide / 3) << "a figure, not a block";
  EXPECT_GT(edge, 50) << "the edges are smoothed";
  // At beat 0 the figure is a warm pink: red strongest, blue next.
  EXPECT_GT(red, blue);
  EXPECT_GT(blue, green);
  // Setting LUM_TEST_PICTURES to a folder saves the read-back picture as a PNG, so it can be
  // looked at.
  if (const char* folder = std::getenv("LUM_TEST_PICTURES")) {
    testing::writeLinearPng(std::string(folder) + "/dancer-portrait.png", kSide, kSide, picture);
  }
}

TEST_F(ShoetapPortraitTest, DrawsOnceForEachPreparationAndKeepsItsPortraitWhileTheSideStays) {
  CountingPasses passes;
  // The counter goes straight to encodePortrait without the device. Before any preparation,
  // encoding asks for no pass.
  dancer_.encodePortrait(passes, uniforms_);
  EXPECT_EQ(passes.passes, 0) << "nothing prepared";
  ASSERT_TRUE(dancer_.preparePortrait(kSide, 2, 0));
  ASSERT_TRUE(dancer_.preparePortrait(kSide, 2, 0));
  dancer_.vertexBuffer()->frameCompleted();
  dancer_.encodePortrait(passes, uniforms_);
  dancer_.encodePortrait(passes, uniforms_);
  // Two preparations in the same frame, followed by two encodes, ask for one pass in all. The
  // second encode asks for none.
  EXPECT_EQ(passes.passes, 1) << "two preparations in a frame draw once";

  // The shared pointer is kept so the target itself, not just its size, can be compared after
  // later preparations.
  const std::shared_ptr<RenderTarget> first = dancer_.portrait();
  // A preparation that changes only the second argument keeps the target, as long as the side
  // stays kSide.
  ASSERT_TRUE(dancer_.preparePortrait(kSide, 1, 0));
  dancer_.vertexBuffer()->frameCompleted();
  EXPECT_EQ(dancer_.portrait(), first) << "the same side keeps the portrait";
  // Halving the side makes a new target, 64 texels wide.
  ASSERT_TRUE(dancer_.preparePortrait(kSide / 2, 2, 0));
  dancer_.vertexBuffer()->frameCompleted();
  ASSERT_TRUE(dancer_.portrait());
  EXPECT_NE(dancer_.portrait(), first);
  EXPECT_EQ(dancer_.portrait()->description().width, kSide / 2);

  // A side of 0 is refused and clears the vertices. Encoding afterwards asks for no pass, so the
  // count stays at 1.
  EXPECT_FALSE(dancer_.preparePortrait(0, 2, 0));
  EXPECT_EQ(dancer_.vertexCount(), 0u);
  dancer_.encodePortrait(passes, uniforms_);
  EXPECT_EQ(passes.passes, 1) << "a refused preparation draws nothing";
}

}  // namespace
}  // namespace lum
