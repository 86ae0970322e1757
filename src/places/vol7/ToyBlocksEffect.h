#pragma once
// The Building Blocks: big alphabet and picture blocks building towers and an arch on a padded playmat. The
// blocks' physics and show live in `ToyBlocksMotion`; this place feeds it the hearing each frame and draws the
// whole room in the screen pass with one full-screen triangle reading a single uniform block.
#include <cstdint>
#include <memory>

#include "effect/Effect.h"
#include "places/vol7/ToyBlocksMotion.h"
#include "places/vol7/ToyBlocksUniforms.h"

namespace lum {

class Pipeline;

class ToyBlocksEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "ToyBlocksEffect 0.2";

  ~ToyBlocksEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const ToyBlocksMotion* motion() const { return motion_.get(); }
  const ToyBlocksUniforms& uniforms() const { return uniforms_; }

 private:
  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  std::unique_ptr<ToyBlocksMotion> motion_;
  float lastAspect_ = 16.0f / 9.0f;
  std::uint32_t lastHeight_ = 1080;
  ToyBlocksScene scene_{};
  ToyBlocksUniforms uniforms_{};
};

// The loudness of the newest samples: 3 · their root mean square, within 0..1; non-finite samples add nothing.
float toyBlocksLoudness(const float* samples, std::size_t count);

std::unique_ptr<EffectModule> makeToyBlocks();

}  // namespace lum
