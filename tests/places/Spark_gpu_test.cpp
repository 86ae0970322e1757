// The Spark drawn on the software graphics: frames of sound and of silence heard, its lights added into its
// surface, composed onto a 320×180 screen picture, read back and compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "hearing/Heard.h"
#include "places/PlaceScreenTest.h"
#include "places/vol2/SparkEffect.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

// The screen picture the effect is composed onto and read back from, at four floats a pixel.
constexpr std::uint32_t kWidth = 320;
constexpr std::uint32_t kHeight = 180;

using Picture = std::vector<float>;  // four linear floats a pixel, top row first

// Sums red, green and blue at one pixel, leaving alpha out.
float brightness(const Picture& picture, std::uint32_t x, std::uint32_t y) {
  const std::size_t at = (std::size_t(y) * kWidth + x) * 4;
  return picture[at] + picture[at + 1] + picture[at + 2];
}

// Mean of that sum over every pixel.
double meanBrightness(const Picture& picture) {
  double sum = 0;
  for (std::size_t i = 0; i < picture.size(); i += 4) sum += picture[i] + picture[i + 1] + picture[i + 2];
  return sum / double(picture.size() / 4);
}

class SparkGpuTest : public testing::PlaceScreenTest<testing::DeviceTest> {
 protected:
  SparkGpuTest() : PlaceScreenTest({kWidth, kHeight}) {}

  // Validation must be switched on before the base setup makes the device. The context must be
  // filled before the effect's create reads it.
  void SetUp() override {
    options_.validation = true;
    PlaceScreenTest::SetUp();
    if (HasFatalFailure()) return;
    context_.launch = 3;
    ASSERT_TRUE(effect_->create(context_));
    uniforms_.width = kWidth;
    uniforms_.height = kHeight;
    // 512 samples, all silent until a kick frame writes one.
    wave_.assign(512, 0.0f);
  }

  void TearDown() override {
    effect_.reset();
    PlaceScreenTest::TearDown();
  }

  // One frame a sixtieth of a second on: heard (with a kick and a loud wave, or in silence), drawn and read back.
  Picture frame(bool kick) {
    // Time moves on a sixtieth of a second per frame. A kick frame puts 0.6 into sample 100, so it
    // is heard as loud, while a silent frame leaves the whole wave at zero.
    ++frames_;
    uniforms_.time = float(frames_) / 60.0f;
    heard_.kick = kick;
    heard_.kickStrength = kick ? 1.2f : 0.0f;
    heard_.onset = kick;
    std::fill(wave_.begin(), wave_.end(), 0.0f);
    if (kick) wave_[100] = 0.6f;
    Hearing hearing = screenHearing();
    hearing.wave = wave_;
    hearing.dt = 1 / 60.0;
    hearing.seconds = uniforms_.time;
    effect_->hear(hearing);
    return drawAndRead(*effect_, [&] { return effect_->surface().get(); });
  }

  // Where a point of the net lands in the screen picture: the net's y runs upwards.
  std::pair<std::uint32_t, std::uint32_t> pixelOf(const SparkNode& node) const {
    // Follows the sprite scaling (aspect / 1.6 × 0.95) and divides by aspect again, so x on screen
    // is 0.95 × node.x / 1.6 on −1..1. Node x 1.6 lands at pixel (0.475 + 0.5) × 320 = 312. Y is
    // flipped because picture rows run top first.
    const float xs = uniforms_.aspect / 1.6f * 0.95f;
    const float x = (xs * node.x / uniforms_.aspect * 0.5f + 0.5f) * kWidth;
    const float y = (0.5f - 0.5f * node.y) * kHeight;
    return {std::uint32_t(std::clamp(x, 0.0f, kWidth - 1.0f)), std::uint32_t(std::clamp(y, 0.0f, kHeight - 1.0f))};
  }

  std::unique_ptr<SparkEffect> effect_ = std::make_unique<SparkEffect>();
  std::vector<float> wave_;
  int frames_ = 0;
};

// The first frame is heard in silence, so only the 160 point sprites are drawn.
TEST_F(SparkGpuTest, LitPointsGlowWhereTheNetPutsThemOverADarkSky) {
  const Picture picture = frame(false);
  ASSERT_EQ(picture.size(), std::size_t(kWidth) * kHeight * 4);
  EXPECT_EQ(effect_->spriteCount(), 160u) << "every point, no jump yet";
  const SparkSystem& system = *effect_->system();
  const auto brightest = std::max_element(system.nodes().begin(), system.nodes().end(),
                                          [](const SparkNode& a, const SparkNode& b) { return a.charge < b.charge; });
  const auto [x, y] = pixelOf(*brightest);
  const float lit = brightness(picture, x, y);
  EXPECT_GT(lit, 1.0f) << "a charged point burns near white at " << x << "," << y;
  // Comparing with the mirrored row catches a y that is not flipped.
  EXPECT_GT(lit, 4 * brightness(picture, x, kHeight - 1 - y)) << "the net's y runs upwards";
  // Far from every point the sky keeps its deep blue.
  float darkest = 1e9f;
  std::size_t blueSky = 0;
  for (std::size_t i = 0; i < picture.size(); i += 4) {
    const float sum = picture[i] + picture[i + 1] + picture[i + 2];
    darkest = std::min(darkest, sum);
    // Counts pixels whose blue is over twice their red and whose sum stays under 0.1.
    if (picture[i + 2] > 2 * picture[i] && sum < 0.1f) ++blueSky;
  }
  EXPECT_LT(darkest, 0.05f);
  EXPECT_GT(blueSky, picture.size() / 4 / 4) << "much of the picture is dark blue sky";
}

TEST_F(SparkGpuTest, KicksSpreadTheSparkWhichSilenceLeavesToCool) {
  // A leap flies a second without a beat clock: 70 frames see the first ones land.
  constexpr int kFrames = 70;
  Picture loud;
  for (int n = 0; n < kFrames; ++n) loud = frame(n % 10 == 0);
  EXPECT_GT(effect_->spriteCount(), 160u) << "jumps are in flight";
  const SparkSystem& heard = *effect_->system();
  EXPECT_TRUE(std::any_of(heard.nodes().begin(), heard.nodes().end(), [](const SparkNode& node) {
    return node.litAt > 0;
  })) << "a leap landed and lit its point";

  // A fresh effect is swapped in and the frame count reset, so the silent run has the same times
  // as the loud run. The loud effect ends with this scope.
  auto silent = std::make_unique<SparkEffect>();
  ASSERT_TRUE(silent->create(context_));
  std::swap(silent, effect_);
  frames_ = 0;
  Picture early;
  Picture quiet;
  for (int n = 0; n < kFrames; ++n) {
    quiet = frame(false);
    // Frame 5 is kept to compare with frame 69: the lit points should have dimmed in between.
    if (n == 5) early = quiet;
  }
  EXPECT_EQ(effect_->spriteCount(), 160u) << "nothing leaps in silence";
  EXPECT_GT(testing::meanDifference(loud, quiet), 1e-3) << "with music and in silence at the same frame";
  EXPECT_LT(meanBrightness(quiet), meanBrightness(early)) << "in silence the lit points cool and dim";
}

// A net created fresh elsewhere must match this effect's net after its re-create, and the clock
// must start again at zero.
TEST_F(SparkGpuTest, ASecondCreateStartsTheSameNetAgain) {
  for (int n = 0; n < 20; ++n) frame(n % 5 == 0);
  std::vector<SparkNode> first;
  {
    SparkEffect fresh;
    ASSERT_TRUE(fresh.create(context_));
    first = fresh.system()->nodes();
  }
  ASSERT_TRUE(effect_->create(context_));
  const std::vector<SparkNode>& again = effect_->system()->nodes();
  ASSERT_EQ(again.size(), first.size());
  for (std::size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i].homeX, first[i].homeX) << i;
    EXPECT_EQ(again[i].charge, first[i].charge) << i;
  }
  EXPECT_EQ(effect_->system()->clock(), 0.0);
  frame(false);
  EXPECT_EQ(effect_->spriteCount(), 160u);
}

// With an empty context create fails. The test calls hear anyway and expects no frame watchers.
TEST(SparkEffect, RefusesWithoutARenderDevice) {
  SparkEffect effect;
  EXPECT_FALSE(effect.create(EffectContext{}));
  effect.hear(Hearing{});
  EXPECT_TRUE(effect.frameWatchers().empty());
}

}  // namespace
}  // namespace lum
