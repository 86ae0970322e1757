#pragma once
// Threadwell, the simplest place of volume 1: one full-screen fragment function draws filaments that feed back
// on the previous picture, and every strong sound event launches a ring into the picture.
#include <memory>

#include "effect/CanvasStage.h"
#include "effect/Effect.h"
#include "places/vol1/ThreadwellRings.h"

namespace lum {

class Pipeline;

class ThreadwellEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "ThreadwellEffect 1.0";

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  std::shared_ptr<RenderTarget> pictureAsDrawn() override;

  const ThreadwellRings& rings() const { return rings_; }
  const CanvasStage& canvasStage() const { return stage_; }

 private:
  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> pipeline_;
  CanvasStage stage_;
  ThreadwellRings rings_;
  bool paused_ = false;
};

std::unique_ptr<EffectModule> makeThreadwell();

}  // namespace lum
