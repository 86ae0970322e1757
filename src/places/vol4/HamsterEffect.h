#pragma once
// The Hamsters: two hamsters in a wire cage in a child's bedroom. The bedroom and the cage are baked once per
// picture size, a band of rows a frame, into a layer behind the hamsters and a layer of wire in front; every
// frame the moving things (the wheel and its runner, who now and then dashes across the cage floor, the
// wanderer, pellets, thrown bedding and the pendulum) are drawn between the two from the cage's simulation,
// optionally smaller and stretched back up only where they move, with dust motes floating in the light.
#include <array>
#include <cstdint>
#include <memory>

#include "effect/Effect.h"
#include "places/vol4/HamsterCage.h"
#include "places/vol4/HamsterLive.h"
#include "render/FramePasses.h"

namespace lum {

class Pipeline;

class HamsterEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "HamsterEffect 1.0";

  ~HamsterEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const HamsterCage& cage() const { return cage_; }
  bool bakeDone() const { return bakeDone_; }
  std::uint32_t bakeRow() const { return bakeRow_; }
  const RenderTarget* liveLayer() const { return liveLayer_.get(); }
  std::array<const RenderTarget*, 2> bedroom() const { return {bedroomBack_.get(), bedroomFront_.get()}; }

 private:
  bool ensureBedroom(PixelSize size);
  void bakeBand(FramePasses& passes, PixelSize size);
  void drawLiveLayers(FramePasses& passes, PixelSize size);
  bool drawLayer(FramePasses& passes, std::shared_ptr<RenderTarget>& target, PixelSize picture,
                 std::uint32_t divisor);
  void keepLayers(FramePasses& passes) const;
  void upscale(EncodeScope& scope, const RenderTarget& layer, const HamsterRect& region);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> bakePipeline_;
  std::shared_ptr<Pipeline> gradePipeline_;
  std::shared_ptr<Pipeline> livePipeline_;
  std::shared_ptr<Pipeline> upscalePipeline_;
  std::shared_ptr<Pipeline> dustPipeline_;
  std::shared_ptr<Pipeline> gradeOverPipeline_;
  std::shared_ptr<RenderTarget> bedroomBack_;
  std::shared_ptr<RenderTarget> bedroomFront_;
  std::shared_ptr<RenderTarget> liveLayer_;
  HamsterCage cage_;
  bool dashAsked_ = false;
  bool bakeDone_ = false;
  std::uint32_t bakeRow_ = 0;
  std::uint32_t liveDivisor_ = 1;
  // Kept from frame to frame, so that a frame allocates nothing.
  PassDescription bakePass_;
  PassDescription layerPass_;
  HamsterLiveValues live_;
  HamsterDustValues dust_;
};

// The live layers' divisor LUM_HAMSTER_LIVE_DIVISOR asks for: a whole number of 1 or more, else 1.
std::uint32_t hamsterLiveDivisorFrom(const char* text);

std::unique_ptr<EffectModule> makeHamsters();

}  // namespace lum
