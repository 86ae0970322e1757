// The Catch drawn on the software graphics: its sky painted once, its gems traced and composed onto a 256×144
// screen picture, read back and compared; with music and in silence, at a chosen picture scale, and its refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "hearing/Heard.h"
#include "os/PangoText.h"
#include "places/vol2/CatchEffect.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/ScopedEnvironment.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 144;

using Picture = std::vector<float>;

// The brightest green in the rectangle of pixels [x0, x1) × [y0, y1).
float brightestIn(const Picture& picture, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
  float best = 0;
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x) best = std::max(best, picture[(std::size_t(y) * kWidth + x) * 4 + 1]);
  return best;
}

class CatchGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    std::string why;
    words_ = os::PangoText::make(why);
    ASSERT_TRUE(words_) << why;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    context_.device = device_;
    context_.text = words_.get();
    context_.size = {kWidth, kHeight};
    context_.launch = 9;
    frame_.width = kWidth;
    frame_.height = kHeight;
    frame_.aspect = float(kWidth) / kHeight;
  }

  void TearDown() override {
    effect_.reset();
    screen_.reset();
    DeviceTest::TearDown();
  }

  // One frame a sixtieth of a second on, heard with a kick on every beat of a 120-a-minute clock (or in
  // silence), and with `draw` encoded, composed and read back.
  Picture frame(bool music, bool draw) {
    ++frames_;
    const double seconds = frames_ / 60.0;
    const bool kick = music && frames_ % 30 == 0;
    std::fill(samples_.begin(), samples_.end(), 0.0f);
    if (music) samples_[frames_ % samples_.size()] = kick ? 0.9f : 0.2f;
    heard_.samples = samples_;
    heard_.kick = kick;
    heard_.kickStrength = kick ? 2.5f : 0.0f;
    heard_.onset = kick;
    heard_.onsetStrength = kick ? 2.0f : 0.0f;
    for (float& band : frame_.bands) band = music ? 0.3f + (kick ? 0.4f : 0.0f) : 0.0f;
    frame_.time = float(seconds);
    Hearing hearing;
    hearing.dt = 1 / 60.0;
    hearing.seconds = seconds;
    hearing.beats = seconds * 2.0;
    hearing.rate = 2.0;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = frame_.aspect;
    hearing.uniforms = &frame_;
    hearing.heard = &heard_;
    hearing.gpuSeconds = gpuSeconds_;
    effect_->hear(hearing);
    if (!draw) {
      for (const auto& buffer : effect_->frameWatchers()) buffer->frameCompleted();
      return {};
    }
    EXPECT_TRUE(testing::drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight},
                                        [&] { return effect_->mainTarget().get(); }));
    for (const auto& buffer : effect_->frameWatchers()) buffer->frameCompleted();
    return readHalves(*screen_);
  }

  Picture playFor(int frames, bool music) {
    for (int n = 1; n < frames; ++n) frame(music, false);
    return frame(music, true);
  }

  std::unique_ptr<TextRasterizer> words_;
  std::shared_ptr<RenderTarget> screen_;
  EffectContext context_;
  std::unique_ptr<CatchEffect> effect_ = std::make_unique<CatchEffect>();
  FrameUniforms frame_{};
  Heard heard_{};
  std::vector<float> samples_ = std::vector<float>(512, 0.0f);
  int frames_ = 0;
  double gpuSeconds_ = 0;  // the graphics time the program reports for each frame
};

// The largest difference of any channel between two pictures in the rectangle [x0, x1) × [y0, y1).
float largestDifferenceIn(const Picture& a, const Picture& b, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1,
                          std::uint32_t y1) {
  float largest = 0;
  for (std::uint32_t y = y0; y < y1; ++y)
    for (std::uint32_t x = x0; x < x1; ++x)
      for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t at = (std::size_t(y) * kWidth + x) * 4 + c;
        largest = std::max(largest, std::fabs(a[at] - b[at]));
      }
  return largest;
}

TEST_F(CatchGpuTest, GemsOverCloudsWithTheScoreboardInTheCorner) {
  ASSERT_TRUE(effect_->create(context_));
  const Picture picture = playFor(4, true);
  ASSERT_EQ(picture.size(), std::size_t(kWidth) * kHeight * 4);
  EXPECT_GT(testing::greenSpread(picture), 0.1f) << "clouds and gems, not a flat picture";
  ASSERT_TRUE(effect_->scoreboardTexture()) << "the scoreboard was set in words";
  EXPECT_GT(effect_->scoreboardTexture()->readView().description().height, 100u);
  EXPECT_GT(brightestIn(picture, 4, 4, 30, 40), 0.35f) << "its white figures at the top left";
  const CatchWorld& world = *effect_->world();
  EXPECT_EQ(effect_->uniforms().gemCount, float(world.gems().size()));
}

TEST_F(CatchGpuTest, MusicMovesTheGameAndSilenceLeavesItStill) {
  ASSERT_TRUE(effect_->create(context_));
  const Picture heard = playFor(360, true);
  EXPECT_GT(effect_->world()->hits(), 0u);
  auto silent = std::make_unique<CatchEffect>();
  ASSERT_TRUE(silent->create(context_));
  std::swap(silent, effect_);
  frames_ = 0;
  const Picture quiet = playFor(360, false);
  EXPECT_GT(testing::meanDifference(heard, quiet), 1e-3) << "with music and in silence at the same frame";
  const bool anyFaller = std::any_of(effect_->world()->gems().begin(), effect_->world()->gems().end(),
                                     [](const CatchGem& gem) { return gem.kind == CatchGem::Faller; });
  EXPECT_FALSE(anyFaller) << "no faller comes in silence";
}

TEST_F(CatchGpuTest, APictureScaleDrawsACornerThatTheComposeStretches) {
  struct Case {
    const char* scale;
    std::uint32_t width;
    std::uint32_t height;
  };
  // 0.4 lies below the least scale, so it is refused and the whole picture is drawn.
  const Case cases[] = {{"0.5", 128, 72}, {"0.4", 256, 144}};
  for (const Case& c : cases) {
    lum::testing::ScopedEnvironment environment;
    environment.set("LUM_CATCH_SCALE", std::string(c.scale));
    auto scaled = std::make_unique<CatchEffect>();
    ASSERT_TRUE(scaled->create(context_)) << c.scale;
    std::swap(scaled, effect_);
    const Picture picture = playFor(2, true);
    EXPECT_EQ(effect_->scaledWidth(), c.width) << c.scale;
    EXPECT_EQ(effect_->scaledHeight(), c.height) << c.scale;
    EXPECT_FLOAT_EQ(effect_->uniforms().scaleX, float(c.width) / kWidth) << c.scale;
    EXPECT_GT(testing::greenSpread(picture), 0.1f) << c.scale << ": the stretched corner fills the screen";
    EXPECT_GT(brightestIn(picture, kWidth - 40, kHeight - 30, kWidth, kHeight), 0.0f) << c.scale;
  }
}

// A machine whose frames take far longer than their budget (the software graphics here) is already drawn
// smaller by the program; the Catch must not shrink its own picture again on top, which stretched a small corner
// into a soft, blocky picture with unreadable words.
TEST_F(CatchGpuTest, SlowFramesStillDrawTheWholePictureSharp) {
  ASSERT_TRUE(effect_->create(context_));
  const Picture steady = playFor(24, true);
  auto slow = std::make_unique<CatchEffect>();
  ASSERT_TRUE(slow->create(context_));
  std::swap(slow, effect_);
  frames_ = 0;
  gpuSeconds_ = 0.25;
  const Picture laboured = playFor(24, true);
  EXPECT_EQ(effect_->scaledWidth(), kWidth);
  EXPECT_EQ(effect_->scaledHeight(), kHeight);
  EXPECT_FLOAT_EQ(effect_->uniforms().scaleX, 1.0f);
  EXPECT_LT(largestDifferenceIn(steady, laboured, 0, 0, 64, 48), 1e-3f) << "the scoreboard's figures and words";
  EXPECT_LT(largestDifferenceIn(steady, laboured, 96, 40, 224, 120), 1e-3f) << "the gems and the clouds";
}

TEST_F(CatchGpuTest, RefusesWithoutARenderDeviceOrWords) {
  CatchEffect withoutDevice;
  EffectContext noDevice = context_;
  noDevice.device = nullptr;
  EXPECT_FALSE(withoutDevice.create(noDevice));
  CatchEffect withoutWords;
  EffectContext noWords = context_;
  noWords.text = nullptr;
  EXPECT_FALSE(withoutWords.create(noWords));
  withoutWords.hear(Hearing{});
  EXPECT_TRUE(withoutWords.frameWatchers().empty());
}

}  // namespace
}  // namespace lum
