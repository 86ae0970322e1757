// The Papyrus Marsh drawn on the software graphics: the painting's wall, water and border where they belong,
// the music leaning its stalks, and its statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effect/StatLine.h"
#include "hearing/Hearing.h"
#include "painting/PapyrusEffect.h"
#include "render/DeviceFixture.h"
#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"
#include "testing/PlaceFrame.h"

namespace lum::testing {
namespace {

constexpr std::uint32_t kWidth = 320, kHeight = 180;

class PapyrusGpuTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    ASSERT_TRUE(screen_);
    open();
  }

  void open() {
    EffectContext context;
    context.device = device_;
    context.size = {kWidth, kHeight};
    context.launch = 7;
    effect_ = std::make_unique<PapyrusEffect>();
    ASSERT_TRUE(effect_->create(context));
  }
  // The place's buffer and pipeline go before the device does.
  void TearDown() override {
    effect_.reset();
    screen_.reset();
    DeviceTest::TearDown();
  }

  // Hears `frames` frames at 60 a second, loud (a tone and an onset every sixth frame) or silent, and draws the
  // last.
  LinearPicture run(int frames, bool loud) {
    std::vector<float> wave(800);
    std::vector<float> bands(192, loud ? 0.6f : 0.0f);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = loud ? 0.3f * std::sin(0.05f * static_cast<float>(i)) : 0;
    for (int n = 0; n < frames; ++n) {
      Hearing hearing;
      hearing.wave = wave;
      hearing.bands = bands.data();
      hearing.bandCount = bands.size();
      hearing.onset = loud && n % 6 == 0;
      hearing.dt = 1.0 / 60;
      hearing.tempo = loud ? 120 : 0;
      hearing.width = kWidth;
      hearing.height = kHeight;
      effect_->hear(hearing);
      if (n + 1 < frames) completeFrame();
    }
    EXPECT_TRUE(drawPlaceFrame(*device_, *effect_, *screen_, {kWidth, kHeight}, PlaceFrameOptions{}));
    completeFrame();
    return readHalves(*screen_);
  }

  // What the live place does once a frame's work has completed: the buffer's copy is given back.
  void completeFrame() {
    for (const std::shared_ptr<DynamicBuffer>& buffer : effect_->frameWatchers()) buffer->frameCompleted();
  }

  std::array<float, 3> at(const LinearPicture& picture, std::uint32_t x, std::uint32_t y) const {
    const float* p = &picture[(std::size_t{y} * kWidth + x) * 4];
    return {p[0], p[1], p[2]};
  }

  std::shared_ptr<RenderTarget> screen_;
  std::unique_ptr<PapyrusEffect> effect_;
};

TEST_F(PapyrusGpuTest, TheMarshIsPaintedAndTheMusicLeansIt) {
  const LinearPicture still = run(1, false);
  ASSERT_EQ(still.size(), std::size_t{kWidth} * kHeight * 4);
  // The wall's cream at the upper left, the water's blue at the bottom, the ochre border along the top.
  const std::array<float, 3> wall = at(still, 20, 40), water = at(still, 40, 168), border = at(still, 160, 0);
  EXPECT_GT(wall[0], 0.6f);
  EXPECT_GT(wall[0], wall[2]);
  EXPECT_GT(water[2], 2 * water[0]);
  EXPECT_GT(border[0], 2 * border[2]);
  const LinearPicture windy = run(240, true);
  EXPECT_GT(meanDifference(still, windy), 0.005) << "the stalks lean and the birds fly";
  std::vector<StatLine> lines;
  effect_->statistics(lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].name, "marsh wind");
  EXPECT_EQ(lines[3].name, "painted vertices");
  EXPECT_GE(lines[3].count, 1u);
  EXPECT_LE(lines[3].count, kPapyrusMostVertices);
  EXPECT_GT(effect_->marsh().wind, 0.1);
  const double windAfterMusic = effect_->marsh().wind;
  run(120, false);
  EXPECT_LT(effect_->marsh().wind, windAfterMusic / 2) << "in silence the wind decays";
  EXPECT_TRUE(refusals().empty()) << said();
}

// Each shape's edge fades out over its fringe, blended over what lies beneath: above the lower border the ink
// rule's lower fringe (from 177.9 to 178.9 pixels down) leaves row 178 between the ink and the water above it.
TEST_F(PapyrusGpuTest, AShapesFringeIsBlendedOverTheGround) {
  const LinearPicture still = run(1, false);
  ASSERT_EQ(still.size(), std::size_t{kWidth} * kHeight * 4);
  const float inkBlue = 0.024f;  // the ink's blue in linear light
  for (const std::uint32_t x : {40u, 300u}) {
    const float ground = at(still, x, 176)[2], fringe = at(still, x, 178)[2];
    ASSERT_GT(ground, 0.2f) << "the water lies above the border at column " << x;
    EXPECT_GT(fringe, inkBlue + 0.15f * (ground - inkBlue)) << "some of the water shows through at column " << x;
    EXPECT_LT(fringe, ground - 0.15f * (ground - inkBlue)) << "some of the ink covers it at column " << x;
  }
  EXPECT_TRUE(refusals().empty()) << said();
}

TEST_F(PapyrusGpuTest, TheSameLaunchAndSoundPaintTheSamePicture) {
  const LinearPicture first = run(90, true);
  open();
  const LinearPicture second = run(90, true);
  EXPECT_EQ(meanDifference(first, second), 0.0);
  EXPECT_GT(lumaSpread(first), 0.05) << "not a uniform picture";
}

}  // namespace
}  // namespace lum::testing
