#pragma once
// The Orchestra: from a box seat, the stage below, where eight players sit in an arc, each a level meter for
// one band of the music, and a conductor beats four to the bar on the hearing's beat clock, reaching higher with
// the melody and wider with the loudest player. The hall is a still picture baked progressively into two
// pictures of the window's size; every frame a show pass draws the live meters and the baton over it.
#include <array>
#include <memory>

#include "effect/Effect.h"
#include "render/FramePasses.h"
#include "places/vol4/OrchestraBake.h"
#include "places/vol4/OrchestraStage.h"

namespace lum {

class Pipeline;

class OrchestraEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "OrchestraEffect 1.0";

  ~OrchestraEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const OrchestraStage& stage() const { return stage_; }
  const OrchestraBake& bake() const { return bake_; }
  bool hasHall() const;
  std::array<const RenderTarget*, 2> hallPictures() const { return {hallPictures_[0].get(), hallPictures_[1].get()}; }

 private:
  bool ensureHall(PixelSize size);
  void drawBand(FramePasses& passes, const OrchestraBakeBand& band);
  void logBaton(double dt) const;

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> bakePipeline_;
  std::shared_ptr<Pipeline> showPipeline_;
  std::shared_ptr<Pipeline> darkPipeline_;
  // What the hall holds: its colour under the house lights, and the light the stage lamps add with the distance
  // along the view ray, which the show pass lights and hides its live figures by.
  std::array<std::shared_ptr<RenderTarget>, 2> hallPictures_;
  PassDescription bakePass_;  // kept from frame to frame, so that a bake frame allocates nothing
  OrchestraBake bake_;
  OrchestraStage stage_;
  OrchestraValues values_;
};

std::unique_ptr<EffectModule> makeOrchestra();

}  // namespace lum
