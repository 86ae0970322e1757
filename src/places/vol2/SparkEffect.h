#pragma once
// Spark: a net of lights a spark spreads through. The net lives on the processor (SparkSystem), which writes
// its points and its jumps in flight as sprites each frame; the place uploads them, adds them into a
// high-range surface of its own in one pass, and composes that surface onto the screen.
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/vol2/SparkSystem.h"

namespace lum {

class Pipeline;
class RenderTarget;

class SparkEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "SparkEffect 1.0";
  static constexpr std::size_t kSpriteBytes = SparkSystem::kMostSprites * sizeof(SparkSprite);

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const SparkSystem* system() const { return system_.get(); }
  std::uint32_t spriteCount() const { return spriteCount_; }
  const std::shared_ptr<RenderTarget>& surface() const { return surface_; }

 private:
  RenderDevice* device_ = nullptr;
  std::unique_ptr<SparkSystem> system_;
  std::shared_ptr<Pipeline> spritePipeline_;
  std::shared_ptr<Pipeline> composePipeline_;
  std::shared_ptr<RenderTarget> surface_;
  std::shared_ptr<DynamicBuffer> spriteBuffer_;
  std::vector<SparkSprite> sprites_;
  std::uint32_t spriteCount_ = 0;
  std::shared_ptr<DepthState> depthState_;
  FrameUniforms uniforms_{};
  bool ready_ = false;
};

std::unique_ptr<EffectModule> makeSpark();

}  // namespace lum
