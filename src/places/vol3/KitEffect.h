#pragma once
// The Kit: five drums along the bottom edge (kick, tom, snare, hi-hat, cymbal), each owning a share of one GPU
// particle pool and throwing some of it in its own colour when it is heard struck. The particles are splatted
// into a half-size picture, laid over a sideways-smeared copy of the previous frame, and shown. The drums are
// KitDrums, the GPU side KitPasses; this is the place.
#include <array>
#include <memory>

#include "effect/CanvasStage.h"
#include "effect/Effect.h"
#include "places/vol3/KitDrums.h"
#include "places/vol3/KitPasses.h"
#include "render/FramePasses.h"

namespace lum {

class Pipeline;

class KitEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "KitEffect 1.0";

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const KitDrums* drums() const { return drums_.get(); }
  const KitUniforms& block() const { return block_; }
  const CanvasStage& canvasStage() const { return stage_; }
  const std::shared_ptr<RenderTarget>& particlePicture() const { return particles_; }  // this frame's sparks

 private:
  std::uint32_t poolSize(std::uint32_t tier, bool& fromEnvironment) const;
  void fillSmear(float dt, float aspect, std::uint32_t height);
  void smearSideways(FramePasses& passes, const RenderTarget*& source);

  RenderDevice* device_ = nullptr;
  std::uint32_t launch_ = 0;
  std::unique_ptr<KitPasses> passes_;
  std::unique_ptr<KitDrums> drums_;
  std::shared_ptr<Pipeline> compose_;
  std::shared_ptr<Pipeline> canvas_;
  std::shared_ptr<Pipeline> blur_;
  CanvasStage stage_;
  std::shared_ptr<RenderTarget> particles_;
  std::shared_ptr<RenderTarget> blurred_;
  KitUniforms block_{};
  std::array<float, 12> smear_{};
  std::array<float, 12> blurSmear_{};
  FrameUniforms uniforms_{};
  std::uint32_t frames_ = 0;
  bool paused_ = false;
  bool processor_ = false;
  PassDescription blurPass_;
};

std::unique_ptr<EffectModule> makeKit();

}  // namespace lum
