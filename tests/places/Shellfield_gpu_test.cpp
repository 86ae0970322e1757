// The Shellfield drawn on the software graphics at a small size: lattice, beads and ground over the sky, and a
// kick's fountain of sparks rising from the lattice a moment later.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "hearing/Heard.h"
#include "places/vol1/ShellfieldEffect.h"
#include "render/DeviceFixture.h"
#include "render/FramePasses.h"
#include "render/PassScope.h"
#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "testing/LinearPicture.h"

namespace lum {
namespace {

constexpr std::uint32_t kWidth = 192;
constexpr std::uint32_t kHeight = 108;

using Picture = std::vector<float>;

class ShellfieldGpuTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    options_.validation = true;
    DeviceTest::SetUp();
    if (HasFatalFailure()) return;
    screen_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::RGBA16Float));
    depth_ = device_->createRenderTarget(describePicture(kWidth, kHeight, PixelFormat::Depth32Float));
    depthOff_ = device_->createDepthState(false, false);
    depthOn_ = device_->createDepthState(true, true);
    depthTestOnly_ = device_->createDepthState(false, true);
    ASSERT_TRUE(screen_ && depth_ && depthOff_ && depthOn_ && depthTestOnly_);
  }

  void TearDown() override {
    screen_.reset();
    depth_.reset();
    depthOff_.reset();
    depthOn_.reset();
    depthTestOnly_.reset();
    DeviceTest::TearDown();
  }

  std::unique_ptr<ShellfieldEffect> open() {
    auto effect = std::make_unique<ShellfieldEffect>();
    EffectContext context;
    context.device = device_;
    EXPECT_TRUE(effect->create(context));
    return effect;
  }

  // One frame at `seconds`; `kick` brings a loud frame with a kick.
  Picture frame(ShellfieldEffect& effect, double seconds, bool kick) {
    FrameUniforms uniforms{};
    uniforms.aspect = static_cast<float>(kWidth) / kHeight;
    std::vector<float> wave(512, kick ? 0.6f : 0.0f);
    std::vector<float> spectrum(1024, 0.0f);
    Heard heard;
    heard.spectrum = spectrum;
    heard.nyquist = 24000;
    heard.kick = kick;
    Hearing hearing;
    hearing.wave = wave;
    hearing.dt = 1.0 / 30;
    hearing.seconds = seconds;
    hearing.width = kWidth;
    hearing.height = kHeight;
    hearing.aspect = uniforms.aspect;
    hearing.uniforms = &uniforms;
    hearing.heard = &heard;
    effect.hear(hearing);
    // The program's screen pass, with the depth buffer the place's descriptor asks for.
    EXPECT_TRUE(device_->runNow([&](FramePasses& passes) {
      PassDescription description;
      description.label = "the screen";
      ColorAttachment colour;
      colour.target = screen_.get();
      colour.load = LoadAction::Clear;
      description.colorAttachments.push_back(colour);
      description.depth.target = depth_.get();
      description.depth.load = LoadAction::Clear;
      description.depth.store = StoreAction::DontCare;
      std::unique_ptr<PassScope> scope = passes.renderPass(description);
      ASSERT_TRUE(scope);
      effect.drawToScreen(ScreenDraw{scope.get(), depthOff_, depthOn_, depthTestOnly_, {kWidth, kHeight}});
    }));
    for (const auto& buffer : effect.frameWatchers()) buffer->frameCompleted();
    return readHalves(*screen_);
  }

  std::shared_ptr<RenderTarget> screen_;
  std::shared_ptr<RenderTarget> depth_;
  std::shared_ptr<DepthState> depthOff_;
  std::shared_ptr<DepthState> depthOn_;
  std::shared_ptr<DepthState> depthTestOnly_;
};

TEST_F(ShellfieldGpuTest, TheLatticeGlowsAndAKicksFountainRisesFromIt) {
  std::unique_ptr<ShellfieldEffect> quiet = open();
  frame(*quiet, 3, false);
  const Picture still = frame(*quiet, 3.8, false);
  EXPECT_GT(testing::lumaSpread(still), 0.3) << "bright tubes and beads over a dark ground";
  EXPECT_EQ(quiet->beadCount(), 21025u);

  std::unique_ptr<ShellfieldEffect> loud = open();
  frame(*loud, 3, true);
  EXPECT_EQ(loud->fountains().next(), 1u);
  EXPECT_TRUE(loud->fountainsUploaded());
  const Picture sparks = frame(*loud, 3.8, false);
  // The sparks are added to what lies under them, so the kick's frame is nowhere darker than the still one; they
  // rise from the kick's own node, far over to the left of the lattice, and light nothing else.
  std::size_t darker = 0;
  for (std::size_t i = 0; i + 2 < still.size(); i += 4) {
    const float added = sparks[i] + sparks[i + 1] + sparks[i + 2] - still[i] - still[i + 1] - still[i + 2];
    if (added < -2e-3f) ++darker;
  }
  EXPECT_EQ(darker, 0u) << "an additive pass never darkens its ground";
  const testing::ClipBox fountain{-1.0f, 0.0f, -0.75f, 0.67f}, elsewhere{-0.5f, -1.0f, 1.0f, 1.0f};
  const float risen = testing::brightness(testing::meanAtClip(sparks, kWidth, kHeight, fountain)) -
                      testing::brightness(testing::meanAtClip(still, kWidth, kHeight, fountain));
  EXPECT_GT(risen, 0.3f) << "the fountain's sparks over the lattice at the kick's place (0.75 measured)";
  EXPECT_LT(testing::meanDifferenceAtClip(still, sparks, kWidth, kHeight, elsewhere), 1e-3) << "and nowhere else";
}

}  // namespace
}  // namespace lum
