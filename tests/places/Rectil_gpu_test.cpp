// Rectil drawn on the software graphics at a small size: the painting in silence stays as it opened, beats revise
// it, and the quads land where the camera puts the canvas.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hearing/Heard.h"
#include "places/PlaceScreenTest.h"
#include "places/vol1/RectilEffect.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 192;
constexpr std::uint32_t kHeight = 108;

using Picture = std::vector<float>;

class RectilGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  RectilGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
  }

  void TearDown() override {
    effect_.reset();
    PlaceScreenTest::TearDown();
  }

  void open() {
    effect_ = std::make_unique<RectilEffect>();
    seconds_ = 0;
    ASSERT_TRUE(effect_->create(context_));
  }


  // One frame half a second on, with a strong beat or none.
  Picture frame(bool beat) {
    seconds_ += 0.5;
    FrameUniforms uniforms{};
    uniforms.aspect = static_cast<float>(kWidth) / kHeight;
    Heard heard;
    heard.kickStrength = beat ? 5 : 0;
    heard.tempoConfidence = beat ? 1 : 0;
    Hearing hearing;
    hearing.dt = 0.5;
    hearing.seconds = seconds_;
    hearing.trackerPulsed = beat;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = uniforms.aspect;
    hearing.uniforms = &uniforms;
    hearing.heard = &heard;
    effect_->hear(hearing);
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight}, [] { return nullptr; }));
    // The frame has completed: its copies of the per-frame buffers go back, as the host gives them back.
    for (const auto& buffer : effect_->frameWatchers()) buffer->frameCompleted();
    return readHalves(*screen_);
  }

  // The picture's pixel at (x, y) from the top left: red, green, blue.
  static std::array<float, 3> pixel(const Picture& picture, std::uint32_t x, std::uint32_t y) {
    const std::size_t at = 4 * (static_cast<std::size_t>(y) * kWidth + x);
    return {picture[at], picture[at + 1], picture[at + 2]};
  }

  std::unique_ptr<RectilEffect> effect_;
  double seconds_ = 0;
};

TEST_F(RectilGpuTest, SilenceKeepsTheOpeningAndBeatsReviseIt) {
  open();
  frame(false);
  const Picture silent = frame(false);
  EXPECT_EQ(effect_->frameWatchers().size(), 1u);
  EXPECT_GT(testing::greenSpread(silent), 0.3) << "off-white cells and black bands on a dark wall";
  // The wall outside the canvas (88 % of the height, centred) is near-black; the canvas itself is light or
  // crossed by a black band.
  EXPECT_LT(pixel(silent, 2, kHeight / 2)[1], 0.02f);
  EXPECT_LT(pixel(silent, kWidth / 2, 2)[1], 0.02f) << "above the canvas";
  EXPECT_EQ(testing::meanDifference(silent, frame(false)), 0.0) << "without beats nothing changes";
  EXPECT_EQ(effect_->revisions() + effect_->ridden(), 0u);

  open();
  Picture revised;
  for (int n = 0; n < 8; ++n) revised = frame(true);
  revised = frame(false);
  EXPECT_GT(effect_->revisions(), 0u);
  EXPECT_EQ(effect_->revisions() + effect_->ridden(), 8u);
  EXPECT_GT(testing::greenSpread(revised), 0.3) << "still drawn";
  EXPECT_GT(testing::meanDifference(silent, revised), 1e-3) << "the same opening, revised on the beats";
}

TEST(RectilCreate, RefusesWithoutADevice) {
  RectilEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  EXPECT_TRUE(effect.frameWatchers().empty());
}

}  // namespace
}  // namespace lum
