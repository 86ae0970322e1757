#pragma once
// Rain: 128 soft drops falling through the picture, each swelling to its own part of the music, added onto a
// picture cleared every frame and smeared into a canvas that fades slowly towards a wandering focus point. The
// drops' motion is AuroraDrops; this is the place: its pipelines, buffers and passes.
#include <array>
#include <memory>
#include <span>

#include "effect/CanvasStage.h"
#include "effect/Effect.h"
#include "places/vol3/AuroraDrops.h"
#include "render/FramePasses.h"

namespace lum {

class DepthState;
class Pipeline;

class AuroraEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "AuroraEffect 1.0";
  static constexpr std::size_t kBufferBytes = 4096;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const AuroraDrops* drops() const { return drops_.get(); }
  const std::array<float, 8>& canvasBlock() const { return canvasBlock_; }
  unsigned instanceCount() const { return instanceCount_; }
  const CanvasStage& canvasStage() const { return stage_; }

 private:
  void fillCanvasBlock(float dt);
  AuroraInput inputOf(const Hearing& hearing) const;
  void drawDrops(FramePasses& passes);
  void drawCanvas(FramePasses& passes);

  RenderDevice* device_ = nullptr;
  std::unique_ptr<AuroraDrops> drops_;
  std::shared_ptr<Pipeline> dropPipeline_;
  std::shared_ptr<Pipeline> composePipeline_;
  std::shared_ptr<Pipeline> canvasPipeline_;
  CanvasStage stage_;
  std::shared_ptr<RenderTarget> dropPicture_;
  std::shared_ptr<DynamicBuffer> instanceBuffer_;
  std::shared_ptr<DepthState> depthState_;
  std::array<AuroraInstance, AuroraDrops::kDrops> instances_{};
  unsigned instanceCount_ = 0;
  bool uploaded_ = false;
  std::array<float, 8> canvasBlock_{};
  FrameUniforms uniforms_{};
  bool paused_ = false;
  // Refilled each frame, so that its list keeps its memory.
  PassDescription dropPass_;
};

std::unique_ptr<EffectModule> makeRain();

}  // namespace lum
