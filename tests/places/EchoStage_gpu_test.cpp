// The echo stage on the software graphics: its targets follow the picture's size, the trail is cleared for the
// first frames after new targets and kept from then on, and the new picture, blurred, is laid onto it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "places/vol1/EchoStage.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

using Colour = std::array<double, 4>;

class EchoStageGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    // Validation must be asked for before DeviceTest::SetUp builds the device.
    options_.validation = true;
    DeviceTest::SetUp();
    // If the device could not be made, there is nothing to create the stage on.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(stage_.create(*device_));
  }

  void TearDown() override {
    // Replacing the stage drops its targets before DeviceTest::TearDown takes the device down.
    stage_ = EchoStage{};
    DeviceTest::TearDown();
  }

  // One frame: targets for the size, A cleared to `scene`, then the blur (when asked) and the trail pass.
  void frame(unsigned width, unsigned height, const Colour& scene, const Colour& trailClear,
             const std::shared_ptr<Pipeline>& deposit = nullptr, bool blur = false) {
    // ensureTargets runs on every frame, so a new size remakes the targets and restarts the
    // clearing frames.
    ASSERT_TRUE(stage_.ensureTargets(*device_, width, height));
    ASSERT_TRUE(device_->runNow([&](FramePasses& passes) {
      ASSERT_TRUE(stage_.sceneInto(passes, EchoSceneStart::clear, scene, nullptr, {}));
      EchoFadeDescription description;
      description.deposit = deposit;
      description.clearColour = trailClear;
      description.uniforms = &uniforms_;
      // Counts every frame on which the stage lets the place draw into the trail.
      description.alsoDraw = [this](PassScope&) { ++alsoDrawn_; };
      description.blur = blur;
      stage_.fadeAndBlur(passes, description);
    }));
  }

  // The trail's first pixel, red to alpha.
  std::array<float, 4> trailPixel() {
    // The trail is historyB in half floats; its first four values are pixel 0's red, green, blue
    // and alpha.
    const std::vector<float> pixels = readHalves(*stage_.historyB());
    return {pixels[0], pixels[1], pixels[2], pixels[3]};
  }

  static void expectSize(const std::shared_ptr<RenderTarget>& target, unsigned width, unsigned height) {
    ASSERT_TRUE(target);
    EXPECT_EQ(target->description().width, width);
    EXPECT_EQ(target->description().height, height);
  }

  EchoStage stage_;
  FrameUniforms uniforms_{};
  int alsoDrawn_ = 0;
};

TEST_F(EchoStageGpuTest, HalfSizeTargetsAreHalfTheSidesButAtLeastOne) {
  struct Case {
    unsigned width, height, halfWidth, halfHeight;
  };
  // Half sides are rounded down with a floor of 1: 3 gives 1, 321 by 181 gives 160 by 90, and 1
  // stays 1.
  for (const Case& c : {Case{1, 1, 1, 1}, Case{3, 1, 1, 1}, Case{1920, 1080, 960, 540}, Case{1280, 720, 640, 360},
                        Case{321, 181, 160, 90}}) {
    ASSERT_TRUE(stage_.ensureTargets(*device_, c.width, c.height));
    expectSize(stage_.historyA(), c.width, c.height);
    expectSize(stage_.historyB(), c.width, c.height);
    expectSize(stage_.blurAcross(), c.halfWidth, c.halfHeight);
    expectSize(stage_.blurDown(), c.halfWidth, c.halfHeight);
  }
  // A side of 0 makes no targets, and the stage then reports itself not ready.
  EXPECT_FALSE(stage_.ensureTargets(*device_, 0, 10)) << "a side of 0 is not ready";
  EXPECT_FALSE(stage_.ready());
}

TEST_F(EchoStageGpuTest, TheSameSizeKeepsTheTargetsAndANewOneRemakesAllFour) {
  ASSERT_TRUE(stage_.ensureTargets(*device_, 64, 36));
  const RenderTarget* a = stage_.historyA().get();
  const RenderTarget* across = stage_.blurAcross().get();
  ASSERT_TRUE(stage_.ensureTargets(*device_, 64, 36));
  EXPECT_EQ(stage_.historyA().get(), a);
  ASSERT_TRUE(stage_.ensureTargets(*device_, 65, 36));
  // Growing one pixel wider must replace the whole-size targets and the half-size ones.
  EXPECT_NE(stage_.historyA().get(), a);
  EXPECT_NE(stage_.blurAcross().get(), across) << "the half-size targets are remade with the whole ones";
}

TEST_F(EchoStageGpuTest, TheTrailIsClearedForEightFramesAfterNewTargetsThenKept) {
  for (int resize = 0; resize < 2; ++resize) {
    const unsigned width = resize == 0 ? 32 : 24;
    for (int n = 0; n < 8; ++n) {
      // With no deposit, each of the first eight frames after new targets must show its own clear
      // shade, from 0.1 up to 0.8.
      const float shade = 0.1f * static_cast<float>(n + 1);
      frame(width, 16, {0, 0, 0, 1}, {shade, 0, 0, 1});
      EXPECT_NEAR(trailPixel()[0], shade, 2e-3) << "frame " << n << " after new targets clears the trail";
    }
    // The ninth frame ignores the clear colour of 0.05 and keeps 0.8.
    frame(width, 16, {0, 0, 0, 1}, {0.05, 0, 0, 1});
    EXPECT_NEAR(trailPixel()[0], 0.8f, 2e-3) << "the ninth frame keeps the trail";
  }
  // Two sizes, nine frames each, make 18 frames.
  EXPECT_EQ(alsoDrawn_, 18) << "the place may draw into the trail on every frame, without fade or deposit";
}

TEST_F(EchoStageGpuTest, TheBlurredNewPictureIsAddedOntoTheKeptTrailAndShown) {
  const std::shared_ptr<Pipeline> adding = device_->createPipeline(
      "fullscreenVertex", "compositePlainFragment", PixelFormat::RGBA16Float, false, true, false, true, 1);
  ASSERT_TRUE(adding);
  const Colour scene{0.25, 0.5, 0.125, 1};
  // The scene is one flat colour, so blurring leaves it as it is, and the adding pipeline deposits
  // 0.25, 0.5 and 0.125.
  for (int n = 0; n < 8; ++n) frame(40, 20, scene, {0, 0, 0, 0}, adding, true);
  const std::array<float, 4> cleared = trailPixel();
  EXPECT_NEAR(cleared[1], 0.5f, 2e-3) << "a cleared trail holds this frame's deposit only";
  frame(40, 20, scene, {0, 0, 0, 0}, adding, true);
  frame(40, 20, scene, {0, 0, 0, 0}, adding, true);
  const std::array<float, 4> kept = trailPixel();
  // Two kept frames add two more deposits to the one left by the last cleared frame: 3 × 0.25 =
  // 0.75 red, 3 × 0.5 = 1.5 green and 3 × 0.125 = 0.375 blue.
  EXPECT_NEAR(kept[0], 0.75f, 3e-3);
  EXPECT_NEAR(kept[1], 1.5f, 3e-3);
  EXPECT_NEAR(kept[2], 0.375f, 3e-3);

  const std::shared_ptr<RenderTarget> screen =
      device_->createRenderTarget(describePicture(40, 20, PixelFormat::RGBA16Float));
  ASSERT_TRUE(screen);
  ASSERT_TRUE(device_->runNow([&](FramePasses& passes) {
    PassDescription description;
    description.label = "the screen";
    ColorAttachment colour;
    colour.target = screen.get();
    colour.load = LoadAction::Clear;
    description.colorAttachments.push_back(colour);
    description.reads.push_back(stage_.historyB().get());
    std::unique_ptr<PassScope> scope = passes.renderPass(description);
    ASSERT_TRUE(scope);
    stage_.draw(*scope, uniforms_, nullptr);
  }));
  const std::vector<float> shown = readHalves(*screen);
  // The index is the green value of row 10, column 20, the middle of the 40 by 20 screen.
  EXPECT_NEAR(shown[4 * (10 * 40 + 20) + 1], 1.5f, 3e-3) << "the screen shows the trail";
}

}  // namespace
}  // namespace lum
