// The pasture's scene passes on the software graphics: a small backdrop baked in its bands, the night lit by the
// fire where the fire's light reaches, the fire frame traced and stretched, and the final picture composed with
// the herd's and the embers' pictures laid over.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "places/vol2/camping/CampingPasses.h"
#include "places/vol2/camping/CampingRecords.h"
#include "rays/RayFrameDoor.h"
#include "render/ComputeFixture.h"
#include "render/FramePasses.h"
#include "render/TextureDescription.h"
#include "win/HalfFloat.h"

namespace lum {
namespace {

// Both sizes divide by 2 and 3, so the thirds and halves used below fall on whole pixels: the
// fire's third is 32 by 18 pixels and the herd's quarter is 48 by 27.
constexpr std::uint32_t kWidth = 96, kHeight = 54;

class CampingPassesGpuTest : public testing::ComputeDeviceTest {
 protected:
  void SetUp() override {
    ComputeDeviceTest::SetUp();
    // With no compute device the base has already failed, and nothing below may touch the device.
    if (HasFatalFailure()) return;
    // One set of passes serves the whole test, so a later bake replaces an earlier one; said()
    // reports the device's refusals when creation fails.
    passes_ = CampingPasses::create(device());
    ASSERT_TRUE(passes_) << said();
    // The bake log's "96x54" is taken from these two fields.
    scene_.width = kWidth;
    scene_.height = kHeight;
  }
  void TearDown() override {
    // The passes are dropped before the device fixture tears down, so anything they made on the
    // device goes while the device still exists.
    passes_.reset();
    ComputeDeviceTest::TearDown();
  }

  // Makes an RGBA16Float target that kernels may write and fills every pixel with one colour. Each
  // pixel takes four 16-bit halves, 8 bytes, so a 96-pixel row is uploaded with a pitch of 768
  // bytes.
  std::shared_ptr<RenderTarget> picture(std::uint32_t width, std::uint32_t height, std::array<float, 4> fill) {
    TextureDescription description = describePicture(width, height, PixelFormat::RGBA16Float);
    description.kernelWrites = 1;
    std::shared_ptr<RenderTarget> made = device().createRenderTarget(description);
    const std::vector<std::uint16_t> texel{toHalf(fill[0]), toHalf(fill[1]), toHalf(fill[2]), toHalf(fill[3])};
    std::vector<std::uint16_t> pixels;
    for (std::uint32_t i = 0; i < width * height; ++i) pixels.insert(pixels.end(), texel.begin(), texel.end());
    // The upload covers the whole target and runs at once, so the picture holds its colour before
    // any pass reads it.
    EXPECT_TRUE(device().runNow(
        [&](FramePasses& passes) { EXPECT_TRUE(passes.upload(*made, pixels.data(), width * 8, {0, 0, width, height})); }));
    return made;
  }

  // The whole frame's composition at the scene's light: the fire frame over the middle third, the cows' picture
  // over the lower left quarter, the embers everywhere.
  std::vector<float> compose(float lightScale, std::array<float, 4> herdColour, std::array<float, 4> embersColour) {
    std::string why;
    // The door traces at a third of the frame, 32 by 18 here, matching the fire rectangle below.
    std::unique_ptr<RayFrameDoor> door = RayFrameDoor::make(device(), kWidth / 3, kHeight / 3, 1.0f, 2.0f, true, why);
    EXPECT_TRUE(door) << why;
    // The traced fire starts opaque black at the door's largest traced size, so whatever the fire
    // pass leaves unwritten reads as black.
    const std::shared_ptr<RenderTarget> fireLive = picture(door->largestTraced[0], door->largestTraced[1], {0, 0, 0, 1});
    const std::shared_ptr<RenderTarget> herd = picture(kWidth / 2, kHeight / 2, herdColour);
    const std::shared_ptr<RenderTarget> embers = picture(kWidth, kHeight, embersColour);
    const std::shared_ptr<RenderTarget> output = picture(kWidth, kHeight, {0, 0, 0, 0});
    CampingScene live = scene_;
    live.lightScale = lightScale;
    CampingFrameBlock block;
    // Both rectangles are given as two corners in pixels: the fire from (32, 18) to (64, 36), the
    // herd from (0, 27) to (48, 54).
    block.fireRect = {kWidth / 3.0f, kHeight / 3.0f, 2 * kWidth / 3.0f, 2 * kHeight / 3.0f};
    block.traceStretch = {1, 1};
    block.jitter = {0.5f, 0.5f};
    block.herdRect = {0, kHeight / 2.0f, kWidth / 2.0f, float(kHeight)};
    CampingDoorPictures pictures{{door->tracedColour.get(), door->tracedDepth.get(), door->tracedPair.get(),
                                  door->tracedMask.get()},
                                 door->tracedSize};
    // The order matters: encodePicture reads the stretched picture at lastWritten, which
    // encodeStretch sets after the fire frame has been traced.
    EXPECT_TRUE(device().runNow([&](FramePasses& passes) {
      EXPECT_TRUE(passes_->encodeFireFrame(passes, pictures, live, block, *fireLive));
      EXPECT_TRUE(door->encodeStretch(passes));
      EXPECT_TRUE(passes_->encodePicture(passes, live, block, *door->stretchedPictures[door->lastWritten], *fireLive,
                                         *embers, *herd, *output));
    }));
    // Four floats a pixel in rows of kWidth, the layout that at() indexes.
    return readHalves(*output);
  }

  // For example, pixel (5, 51) channel 2 lies at (51 * 96 + 5) * 4 + 2 = 19606.
  static float at(const std::vector<float>& p, std::uint32_t x, std::uint32_t y, int channel) {
    return p[(std::size_t{y} * kWidth + x) * 4 + channel];
  }

  std::unique_ptr<CampingPasses> passes_;
  CampingScene scene_;
};

TEST_F(CampingPassesGpuTest, TheBackdropBakesInBandsAndTheFireLightsTheNightAroundIt) {
  CampingScene sceneA = scene_, sceneB = scene_;
  sceneA.sampleCount = 16;
  sceneA.bakeMark = 1e6f;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(passes_->bakeBackdrop(sceneA, sceneB, 7, "")) << said();
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("CampingPasses 2.0: Camping's backdrop baked in "), std::string::npos) << log;
  EXPECT_NE(log.find(" s, 96x54 at 16 samples.\n"), std::string::npos) << log;
  // Each of the two traces runs 16 passes of two bands and adds a clear and a read-back: 2 * (16 *
  // 2 + 2) = 68. The 54-row picture needs two bands a pass, where the 16-row one in the last test
  // needs one.
  EXPECT_EQ(passes_->lastBakeRuns(), 2u * (16 * 2 + 2)) << "two traces of a clear, two bands a pass and a read-back";
  EXPECT_GT(passes_->bytes(), 0u);

  // Light scale 0 gives the night without the fire's light, and scale 2 gives it with that light.
  // Both use empty herd and embers pictures, so only the light differs.
  const std::vector<float> dark = compose(0.0f, {0, 0, 0, 0}, {0, 0, 0, 0});
  const std::vector<float> lit = compose(2.0f, {0, 0, 0, 0}, {0, 0, 0, 0});
  ASSERT_EQ(lit.size(), std::size_t{kWidth} * kHeight * 4);
  // Below the fire and beside it lies the grass the fire lights warmly; the sky far above stays as it was.
  double warmed = 0, warmedBlue = 0;
  // Rows 36 to 53 of columns 32 to 63 are the grass below the fire's third.
  for (std::uint32_t y = 2 * kHeight / 3; y < kHeight; ++y) {
    for (std::uint32_t x = kWidth / 3; x < 2 * kWidth / 3; ++x) {
      warmed += at(lit, x, y, 0) - at(dark, x, y, 0);
      warmedBlue += at(lit, x, y, 2) - at(dark, x, y, 2);
    }
  }
  EXPECT_GT(warmed, 0.5);
  // Warm light must raise red by more than three times what it adds to blue.
  EXPECT_GT(warmed, 3.0 * warmedBlue) << "the fire's light is warm";
  // Row 1 is sampled at every seventh column, far from the fire, and must not change.
  for (std::uint32_t x = 0; x < kWidth; x += 7) EXPECT_NEAR(at(lit, x, 1, 0), at(dark, x, 1, 0), 1e-3) << x;
  double moonlit = 0;
  // Adds the blue channel of the unlit picture, then checks its average per pixel.
  for (std::size_t i = 0; i < dark.size(); i += 4) moonlit += dark[i + 2];
  EXPECT_GT(moonlit / (kWidth * kHeight), 0.002) << "the night is not black";
}

TEST_F(CampingPassesGpuTest, TheHerdAndTheEmbersAreLaidOverTheBackdrop) {
  ASSERT_TRUE(passes_->bakeBackdrop(scene_, scene_, 1, "")) << said();
  const std::vector<float> bare = compose(2.0f, {0, 0, 0, 0}, {0, 0, 0, 0});
  // The herd colour is opaque, with alpha 1, and the embers colour has alpha 0 and adds only 0.125
  // to blue.
  const std::vector<float> laid = compose(2.0f, {0.5f, 0.25f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.125f, 0.0f});
  // Pixel (5, 51) lies in the herd's lower left quarter. Its red is exactly the herd's 0.5, and
  // its blue is the herd's 0 plus the embers' 0.125.
  EXPECT_NEAR(at(laid, 5, kHeight - 3, 0), 0.5f, 1e-3) << "an opaque herd hides the backdrop";
  EXPECT_NEAR(at(laid, 5, kHeight - 3, 2), 0.125f, 1e-3) << "the embers add to it";
  // Pixel (91, 3) lies outside the herd's quarter: the embers still add their 0.125 to blue, and
  // red keeps the bare picture's value.
  EXPECT_NEAR(at(laid, kWidth - 5, 3, 2), at(bare, kWidth - 5, 3, 2) + 0.125f, 1e-3);
  EXPECT_NEAR(at(laid, kWidth - 5, 3, 0), at(bare, kWidth - 5, 3, 0), 1e-3) << "the herd covers only its rectangle";
}

TEST_F(CampingPassesGpuTest, ASixteenRowPictureBakesInOneBandAPassAndNothingDrawsBeforeABake) {
  std::string why;
  std::unique_ptr<RayFrameDoor> door = RayFrameDoor::make(device(), 16, 16, 1.0f, 2.0f, true, why);
  ASSERT_TRUE(door) << why;
  const std::shared_ptr<RenderTarget> out = picture(16, 16, {0, 0, 0, 0});
  CampingDoorPictures pictures{{door->tracedColour.get(), door->tracedDepth.get(), door->tracedPair.get(),
                                door->tracedMask.get()},
                               door->tracedSize};
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    // Before any bake both encoders return false, even with an empty block and the same target in
    // every role.
    EXPECT_FALSE(passes_->encodeFireFrame(passes, pictures, scene_, {}, *out));
    EXPECT_FALSE(passes_->encodePicture(passes, scene_, {}, *out, *out, *out, *out, *out));
  }));
  CampingScene small = scene_;
  // A 16-row picture fits one band, so each pass needs a single run.
  small.width = small.height = 16;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(passes_->bakeBackdrop(small, small, 1, "")) << said();
  ::testing::internal::GetCapturedStdout();
  // 2 * (16 * 1 + 2) = 36, one band a pass for each of the two traces.
  EXPECT_EQ(passes_->lastBakeRuns(), 2u * (16 + 2));
  // The two refused encodes before the bake leave nothing in refusals().
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum
