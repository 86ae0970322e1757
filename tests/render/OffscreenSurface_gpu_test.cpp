// The offscreen surface on the software graphics: kept while its size stays, remade at another size, cleared
// through a frame and read back, and its refusal and verbose lines as they stand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "DeviceFixture.h"
#include "os/Log.h"
#include "render/FramePasses.h"
#include "render/OffscreenSurface.h"
#include "render/PassScope.h"
#include "render/TextureDescription.h"

namespace lum {
namespace {

// Larger than any graphics let a picture be, so the device refuses it.
constexpr std::uint32_t kTooWide = 1u << 20;

// Validation is set before the device is made in the base SetUp, and TearDown turns verbose off so
// a case that set it does not reach later cases.
class OffscreenSurfaceTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    DeviceTest::SetUp();
  }
  void TearDown() override {
    setVerbose(false);
    DeviceTest::TearDown();
  }
};

TEST_F(OffscreenSurfaceTest, KeepsTheTargetWhileTheSizeStaysAndRemakesItAtAnother) {
  // With no old target, ensure makes one at 64 by 32, with caller byte 2 and "the Sun" as its
  // label.
  const std::shared_ptr<RenderTarget> first = Surface::ensure(device(), nullptr, 64, 32, 2, "the Sun");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->description().width, 64u);
  EXPECT_EQ(first->description().height, 32u);
  EXPECT_EQ(first->description().format, PixelFormat::RGBA16Float);
  EXPECT_EQ(first->description().callerByte0, 2u);

  EXPECT_EQ(Surface::ensure(device(), first, 64, 32, 2, "the Sun"), first);

  struct Case {
    std::uint32_t width;
    std::uint32_t height;
  };
  // Swapping the sides, or changing either side by one pixel, each gives a new target whose caller
  // byte follows the new call.
  for (const Case& other : {Case{32, 64}, Case{64, 33}, Case{65, 32}}) {
    const std::shared_ptr<RenderTarget> made = Surface::ensure(device(), first, other.width, other.height, 0, "x");
    ASSERT_TRUE(made);
    EXPECT_NE(made, first);
    EXPECT_EQ(made->description().width, other.width);
    EXPECT_EQ(made->description().height, other.height);
    EXPECT_EQ(made->description().callerByte0, 0u);
  }
}

TEST_F(OffscreenSurfaceTest, SaysWhenItRemakesTheTargetOnlyWhenVerbose) {
  struct Case {
    bool verbose;
    std::string line;
  };
  // Only the call that makes the target may print; the second call at the same size must add
  // nothing, so the whole captured text is one line or none.
  for (const Case& c : {Case{false, ""}, Case{true, "Surface 1.0: the ball toss target now 20x10\n"}}) {
    setVerbose(c.verbose);
    ::testing::internal::CaptureStderr();
    const std::shared_ptr<RenderTarget> made = Surface::ensure(device(), nullptr, 20, 10, 0, "the ball toss");
    Surface::ensure(device(), made, 20, 10, 0, "the ball toss");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
  }
}

TEST_F(OffscreenSurfaceTest, ARefusedTargetSkipsTheFrameWithOneLineAndLetsTheOldOneGo) {
  std::shared_ptr<RenderTarget> surface = Surface::ensure(device(), nullptr, 16, 16, 0, "the Catch");
  ASSERT_TRUE(surface);
  const std::weak_ptr<RenderTarget> old = surface;
  ::testing::internal::CaptureStderr();
  // 1048576 is kTooWide. The old pointer is the only other holder, so `old` expiring shows ensure
  // let the previous target go when it failed.
  surface = Surface::ensure(device(), surface, kTooWide, 16, 0, "the Catch");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Surface 1.0: could not allocate the 1048576x16 surface the Catch is drawn into before it is developed "
            "to the screen, so this frame is being skipped.\nThe next frame tries again.  This is the machine "
            "being short of graphics memory.\n");
  EXPECT_FALSE(surface);
  EXPECT_TRUE(old.expired());
  EXPECT_FALSE(refusals().empty());
}

// IEEE half-precision bits to a float, for the RGBA16Float pictures read back.
float halfToFloat(std::uint16_t bits) {
  // The sign moves from bit 15 to bit 31.
  const std::uint32_t sign = (bits & 0x8000u) << 16;
  const std::uint32_t exponent = (bits >> 10) & 0x1Fu;
  const std::uint32_t mantissa = bits & 0x3FFu;
  std::uint32_t word = sign;
  // Adding 112 rebiases the exponent from 15 to 127, and the 10 mantissa bits move up to the top
  // of the 23; for example 0x3400 (0.25) has exponent 13, which becomes 125, giving 2^-2.
  if (exponent != 0) word |= ((exponent + 112u) << 23) | (mantissa << 13);
  float value = 0;
  std::memcpy(&value, &word, sizeof value);
  // Exponent 0 is zero or subnormal: mantissa × 2^-24, with 16777216 being 2^24.
  return exponent == 0 ? (sign ? -1.0f : 1.0f) * static_cast<float>(mantissa) / 16777216.0f : value;
}

TEST_F(OffscreenSurfaceTest, APassClearsTheSurfaceAndItReadsBack) {
  const std::shared_ptr<RenderTarget> surface = Surface::ensure(device(), nullptr, 4, 3, 0, "the test");
  ASSERT_TRUE(surface);
  std::shared_ptr<PixelsBack> back;
  ASSERT_TRUE(device().runNow([&](FramePasses& passes) {
    PassDescription description;
    description.label = "the test";
    ColorAttachment colour;
    colour.target = surface.get();
    colour.load = LoadAction::Clear;
    // 0.25, 0.5, 0.75 and 1 are exact in half precision, so the float comparisons below can be
    // exact.
    colour.clearColor = {0.25, 0.5, 0.75, 1.0};
    description.colorAttachments.push_back(colour);
    ASSERT_TRUE(passes.renderPass(description));
    back = passes.readBack(*surface, PixelRect{});
  }));
  ASSERT_TRUE(back && back->ready);
  // A row can be padded, so rows are `rowBytes` apart while texels within a row are 8 bytes (four
  // halves) apart.
  ASSERT_EQ(back->pixels.size(), 3u * back->rowBytes);
  for (std::uint32_t row = 0; row < 3; ++row) {
    for (std::uint32_t column = 0; column < 4; ++column) {
      std::uint16_t texel[4];
      std::memcpy(texel, back->pixels.data() + row * back->rowBytes + column * sizeof texel, sizeof texel);
      EXPECT_FLOAT_EQ(halfToFloat(texel[0]), 0.25f);
      EXPECT_FLOAT_EQ(halfToFloat(texel[1]), 0.5f);
      EXPECT_FLOAT_EQ(halfToFloat(texel[2]), 0.75f);
      EXPECT_FLOAT_EQ(halfToFloat(texel[3]), 1.0f);
    }
  }
}

}  // namespace
}  // namespace lum
