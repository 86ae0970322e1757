// The traced frame on the software graphics: its sizes and refusals, and stretches that alternate between the two
// full-size pictures and fill them with the traced picture scaled up.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "rays/RayFrameDoor.h"
#include "render/ComputeFixture.h"
#include "win/HalfFloat.h"

namespace lum::testing {
namespace {

class RayFrameDoorTest : public ComputeDeviceTest {
 protected:
  // Passes the mask flag ahead of why, in the order RayFrameDoor::make takes them, so tests that
  // need neither the raster writer nor a mask give only the size and the two scale bounds.
  std::unique_ptr<RayFrameDoor> make(unsigned w, unsigned h, float least, float most, std::string& why,
                                     RayFrameDoor::Writer writer = RayFrameDoor::Writer::Kernel, bool mask = false) {
    return RayFrameDoor::make(device(), w, h, least, most, mask, why, writer);
  }
};

TEST_F(RayFrameDoorTest, SizesAndRefusals) {
  std::string why;
  // Fifteen columns is one short of the 16 by 16 least, so nothing is made and why carries the
  // refusal; 16 by 16 itself is accepted just below.
  EXPECT_FALSE(make(15, 600, 1, 2, why));
  EXPECT_EQ(why, "a ray-traced picture of 15x600 pixels was asked for, and a traced frame needs at least 16x16, so it "
                 "was not made");
  EXPECT_TRUE(make(16, 16, 1, 2, why));
  const float nan = std::nanf("");
  // Each row asks for least and most scales and expects them clamped: a least below 1 or NaN
  // becomes 1, {4, 5} is held to 3 and 3, and a most below the least or NaN takes the least, so
  // {1.5, 1.2} and {1.5, NaN} both give 1.5 and 1.5.
  struct Case {
    float least, most, leastScale, mostScale;
  } scales[] = {{0.5f, 2, 1, 2}, {3, 3, 3, 3}, {4, 5, 3, 3}, {nan, 2, 1, 2}, {1.5f, 1.2f, 1.5f, 1.5f},
                {1.5f, nan, 1.5f, 1.5f}};
  for (const Case& c : scales) {
    std::unique_ptr<RayFrameDoor> frame = make(64, 32, c.least, c.most, why);
    ASSERT_TRUE(frame) << why;
    EXPECT_EQ(frame->leastScale, c.leastScale) << c.least << ", " << c.most;
    EXPECT_EQ(frame->mostScale, c.mostScale) << c.least << ", " << c.most;
  }
  // With a least scale of 2 the largest traced width is 1921 / 2 = 960.5, rounded up to 961.
  EXPECT_EQ(make(1921, 32, 2, 2, why)->largestTraced[0], 961u);
  std::unique_ptr<RayFrameDoor> frame = make(1001, 601, 1, 2, why);
  ASSERT_TRUE(frame) << why;
  // At scale 2 a 1001 by 601 picture traces ceil(500.5) = 501 by ceil(300.5) = 301; NaN and 0.5
  // fall to the least scale 1 and trace full size, and 9 is held at the most, 2.
  struct Scale {
    float scale;
    std::uint32_t width, height;
  } sizes[] = {{2, 501, 301}, {nan, 1001, 601}, {0.5f, 1001, 601}, {9, 501, 301}};
  for (const Scale& s : sizes) {
    frame->setScale(s.scale);
    EXPECT_EQ(frame->tracedSize[0], s.width) << s.scale;
    EXPECT_EQ(frame->tracedSize[1], s.height) << s.scale;
  }
  // A raster writer traces into a Depth32Float depth and a colour picture no kernel writes, yet
  // its stretched pictures stay kernel-written; the kernel-writer frame above keeps an R32Float
  // depth and a kernel-written colour.
  std::unique_ptr<RayFrameDoor> raster = make(64, 32, 1, 2, why, RayFrameDoor::Writer::Raster, true);
  ASSERT_TRUE(raster) << why;
  EXPECT_EQ(raster->tracedDepth->description().format, PixelFormat::Depth32Float);
  EXPECT_EQ(raster->tracedColour->description().kernelWrites, 0);
  EXPECT_EQ(raster->stretchedPictures[0]->description().kernelWrites, 1);
  EXPECT_TRUE(raster->tracedMask);
  EXPECT_EQ(frame->tracedDepth->description().format, PixelFormat::R32Float);
  EXPECT_EQ(frame->tracedColour->description().kernelWrites, 1);
}

// A gradient traced at half size is stretched to 1280 by 720: pictures 1, 0, 1 in turn, each the gradient.
TEST_F(RayFrameDoorTest, StretchesAlternateAndScaleTheTracedPictureUp) {
  std::string why;
  std::unique_ptr<RayFrameDoor> frame = make(1280, 720, 1, 2, why);
  ASSERT_TRUE(frame) << why;
  frame->setScale(2);
  ASSERT_EQ(frame->tracedSize, (std::array<std::uint32_t, 2>{640, 360}));
  // Uploads cover the largest traced area, not only the 640 by 360 in use, so each row is lw
  // texels long; red runs x / 640 and green y / 360, so the last traced texel, 639, holds 639 /
  // 640.
  const std::uint32_t lw = frame->largestTraced[0], lh = frame->largestTraced[1];
  std::vector<std::uint16_t> colour(std::size_t{lw} * lh * 4), pair(std::size_t{lw} * lh * 2, toHalf(0.0f));
  for (std::uint32_t y = 0; y < lh; ++y) {
    for (std::uint32_t x = 0; x < lw; ++x) {
      std::uint16_t* texel = colour.data() + (std::size_t{y} * lw + x) * 4;
      texel[0] = toHalf(static_cast<float>(x) / 640.0f);
      texel[1] = toHalf(static_cast<float>(y) / 360.0f);
      texel[2] = toHalf(0.25f);
      texel[3] = toHalf(1.0f);
    }
  }
  std::vector<std::uint64_t> written;
  for (int stretch = 0; stretch < 3; ++stretch) {
    ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
      // Row pitches are lw times 8 bytes for the four half floats of a colour texel and lw times 4
      // for the two halves of the pair picture.
      ASSERT_TRUE(passes.upload(*frame->tracedColour, colour.data(), std::uint64_t{lw} * 8, {}));
      ASSERT_TRUE(passes.upload(*frame->tracedPair, pair.data(), std::uint64_t{lw} * 4, {}));
      ASSERT_TRUE(frame->encodeStretch(passes));
    }));
    written.push_back(frame->lastWritten);
  }
  // The first stretch writes picture 1 and each later one writes the other picture.
  EXPECT_EQ(written, (std::vector<std::uint64_t>{1, 0, 1}));
  EXPECT_FALSE(frame->freshStart);
  const std::vector<float> shown = readHalves(*frame->stretchedPictures[frame->lastWritten]);
  ASSERT_EQ(shown.size(), 1280u * 720 * 4);
  auto red = [&](std::uint32_t x, std::uint32_t y) { return shown[(std::size_t{y} * 1280 + x) * 4]; };
  auto green = [&](std::uint32_t x, std::uint32_t y) { return shown[(std::size_t{y} * 1280 + x) * 4 + 1]; };
  for (std::uint32_t x : {100u, 640u, 1001u}) {
    // Output pixel centre x + 0.5 maps to traced coordinate (x + 0.5) * 0.5, less half a texel for
    // texel centres, which on this linear gradient is the filtered red; for x = 100 that is 49.75
    // / 640, about 0.0777.
    const float expected = ((static_cast<float>(x) + 0.5f) * 0.5f - 0.5f) / 640.0f;
    EXPECT_NEAR(red(x, 300), expected, 2e-3f) << x;
  }
  // Here (1279.5 * 0.5 - 0.5) = 639.25 lies past the last traced texel, and the expected 639 /
  // 640, not a blend toward the next uploaded column, shows the fetch is held to the traced edge.
  EXPECT_NEAR(red(1279, 0), 639.0f / 640.0f, 2e-3f) << "the last traced texel, not the untraced part beyond it";
  EXPECT_NEAR(green(5, 719), 359.0f / 360.0f, 2e-3f);
  EXPECT_LT(red(0, 0), red(1279, 0)) << "not uniform";
  // shown[2] is the blue of pixel (0, 0), the constant 0.25 of every uploaded texel.
  EXPECT_NEAR(shown[2], 0.25f, 1e-3f);
  EXPECT_TRUE(refusals().empty()) << said();
}

}  // namespace
}  // namespace lum::testing
