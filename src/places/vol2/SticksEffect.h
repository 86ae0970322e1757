#pragma once
// Passion: twenty-four spring-steel sticks in a flat, gravity-free world, pushed on every beat by three
// thrusters (the loudness in the middle, the bass at the east end, the treble at the west end), governed,
// wrapped round their room and flexed, flying towards the viewer as additive strokes smeared along their motion
// over a canvas faded from the last frame, so that each stick trails soft pastel echoes.
#include <array>
#include <memory>
#include <vector>

#include "effect/CanvasStage.h"
#include "effect/Effect.h"
#include "physics/PhysicsWorld.h"
#include "places/vol2/SticksArithmetic.h"
#include "places/vol2/SticksMotion.h"
#include "places/vol2/SticksStrokes.h"

namespace lum {

class Pipeline;

class SticksEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "SticksEffect 1.0";

  ~SticksEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const SticksMotion* motion() const { return motion_.get(); }
  const SticksDrawing& drawing() const { return drawing_; }
  const SticksTunables& tunables() const { return tunables_; }
  // The canvas holding the latest finished picture, or none.
  std::shared_ptr<RenderTarget> canvas() const { return stage_.target(false); }

 private:
  void release();
  void drawCanvas(FramePasses& passes);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> fade_;
  std::shared_ptr<Pipeline> show_;
  std::shared_ptr<Pipeline> stroke_;
  CanvasStage stage_;
  bool paused_ = false;
  bool canvasReady_ = false;
  std::unique_ptr<PhysicsWorld> world_;
  std::unique_ptr<SticksMotion> motion_;
  std::uint32_t seed_ = 0;
  SticksTunables tunables_;
  std::uint64_t frames_ = 0;
  SticksDrawing drawing_;
  std::array<StickView, kStickSlots> views_{};
  // The block of one run of strokes, refilled for each draw of the frame.
  SticksUniforms run_{};
};

std::unique_ptr<EffectModule> makeSticks();

}  // namespace lum
