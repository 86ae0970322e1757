#pragma once
// Fireknot: a knot of fire drawn as a trail of strokes. EmberKnot records a stroke thirty times a second and
// keeps the last 120; this place draws their ribbon and the fire round them into a quarter-size picture and
// shows it full screen.
#include <memory>

#include "effect/Effect.h"
#include "places/vol3/EmberKnot.h"
#include "render/FramePasses.h"

namespace lum {

class Pipeline;

// The embers each stroke throws: its thousand, or on a device that draws with the processor (where every ember's
// soft square of flame pixels is shaded and blended by it) an evenly spread fifth of them, each five times as
// bright, with the halo gathered from one ring of reads instead of two.
struct EmberFireSize {
  std::uint32_t embersAStroke = 1000;
  bool oneHaloRing = false;

  static EmberFireSize forDevice(bool processor);
  std::uint32_t instances() const;
};

class EmberEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "EmberEffect 2.0";

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const EmberKnot* knot() const { return knot_.get(); }
  const std::shared_ptr<RenderTarget>& flame() const { return flame_; }

 private:
  void ensureFlame(std::uint32_t width, std::uint32_t height);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> fire_;
  std::shared_ptr<Pipeline> show_;
  std::shared_ptr<Pipeline> stroke_;
  std::shared_ptr<RenderTarget> flame_;
  std::unique_ptr<EmberKnot> knot_;
  EmberFireSize fireSize_;
  // Refilled each frame, so that its list keeps its memory.
  PassDescription flamePass_;
};

std::unique_ptr<EffectModule> makeFireknot();

}  // namespace lum
