#pragma once
// Nebula: domain-warped noise over the whole picture, tinted by the user's chosen pictures, drifting and turning
// colour with the music and leaving trails through the echo stage. The music reaches the shaders only through
// the values the processor works out each frame (NebulaMotion).
#include <memory>

#include "effect/Effect.h"
#include "places/vol1/EchoStage.h"
#include "places/vol1/NebulaMotion.h"

namespace lum {

class DepthState;
class PhotoSlideshow;
class Pipeline;
class Texture;

class NebulaEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "NebulaEffect 1.0";

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const FrameUniforms& uniforms() const { return uniforms_; }
  const NebulaMotion& motion() const { return motion_; }
  const EchoStage& echo() const { return echo_; }

 private:
  void drawScene(EncodeScope& scope, const std::shared_ptr<DepthState>& depth);

  RenderDevice* device_ = nullptr;
  PhotoSlideshow* photos_ = nullptr;
  std::shared_ptr<Pipeline> scene_;
  std::shared_ptr<Texture> blankTexel_;
  std::shared_ptr<Pipeline> deposit_;
  std::shared_ptr<Pipeline> fade_;
  std::shared_ptr<Pipeline> show_;
  std::shared_ptr<DepthState> noDepth_;
  EchoStage echo_;
  NebulaMotion motion_;
  FrameUniforms uniforms_{};
  EchoFadeDescription trail_;
};

std::unique_ptr<EffectModule> makeNebula();

}  // namespace lum
