#pragma once
// BatCat, the ring troupe: figures standing on a ring round a drifting, slowly turning centre, painted with
// colours that walk round the hue circle. One full-screen fragment function draws the picture into a half-size
// canvas that feeds back on its previous frame, and a second brings the canvas to the screen.
#include <memory>

#include "effect/CanvasStage.h"
#include "effect/Effect.h"
#include "places/vol1/BatCatTroupe.h"

namespace lum {

class Pipeline;

// LUM_RING_THICKNESS read once: its value when a number above 0, else 5.5.
double ringThickness();

class BatCatEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "BatCatEffect 1.0";

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const FrameUniforms& uniforms() const { return uniforms_; }
  const BatCatTroupe& troupe() const { return troupe_; }
  const CanvasStage& canvasStage() const { return stage_; }
  float level() const { return level_; }

 private:
  void writeTroupe(float frames);
  void writeColours(double phase);
  void report(double seconds, double phase);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> ring_;
  std::shared_ptr<Pipeline> composite_;
  CanvasStage stage_;
  FrameUniforms uniforms_{};
  bool paused_ = false;
  BatCatTroupe troupe_;
  float level_ = 0;
  double lastLog_ = 0;
  bool logClockStarted_ = false;
};

std::unique_ptr<EffectModule> makeBatCat();

}  // namespace lum
