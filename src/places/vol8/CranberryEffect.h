#pragma once
// The Cranberry Harvest: a flooded cranberry bog at sunrise seen from its bank, drawn by two full-screen
// fragment functions from one block. The rings on the water are first summed into a small map laid out along
// the water's depth (each ring one sample of the ripple table); the scene then draws sky, far shore, water,
// floating berries, boom, mist, the raker and the animals, reading the map. Everything that moves lives in the
// world on the processor.
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/vol8/CranberryUniforms.h"
#include "places/vol8/CranberryWorld.h"
#include "render/FramePasses.h"

namespace lum {

class Pipeline;
class RenderTarget;
class Texture;

class CranberryEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "CranberryEffect 1.0";

  ~CranberryEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  // The ring map's size for a picture: about half its width across, its rows spaced along the water's depth.
  static PixelSize ringMapSize(PixelSize picture, float viewHalf);

  const CranberryWorld* world() const { return world_.get(); }
  const CranberryUniforms& uniforms() const { return uniforms_; }
  const RenderTarget* ringMap() const { return ringMap_.get(); }

 private:
  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> scenePipeline_;
  std::shared_ptr<Pipeline> ringMapPipeline_;
  std::shared_ptr<Texture> rippleTexture_;
  std::shared_ptr<RenderTarget> ringMap_;
  std::unique_ptr<CranberryWorld> world_;
  CranberryUniforms uniforms_{};
  PassDescription ringPass_;
};

std::unique_ptr<EffectModule> makeCranberry();

}  // namespace lum
