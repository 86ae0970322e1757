#pragma once
// Swoop: a curve through five wandering control points drawn as a glowing ribbon among up to 62 of its own past
// selves fading behind it. Every few seconds the curve closes and folds into a torus knot, opens again, or
// freezes and turns into a lit surface of revolution spinning on a wobbling axis, visited now and then by a
// flying teapot. Loudness speeds up and enlarges everything. All geometry is built on the processor and drawn
// in the screen pass.
#include <array>
#include <chrono>
#include <memory>
#include <span>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/vol1/SwoopMeshes.h"
#include "places/vol1/SwoopMotion.h"

namespace lum {

class Pipeline;

class SwoopEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "SwoopEffect 1.0";
  static constexpr std::size_t kRibbonVertices = 49152;
  static constexpr std::size_t kSurfaceVertices = 76776;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void drawToScreen(const ScreenDraw& screen) override;

  const FrameUniforms& uniforms() const { return uniforms_; }
  const SwoopShape& shape() const { return shape_; }
  const SwoopCurve& curve() const { return curve_; }
  std::size_t ribbonCount() const { return ribbonVertices_.size(); }
  std::size_t surfaceCount() const { return surfaceVertices_.size(); }
  std::int32_t historyCount() const { return historyCount_; }
  const std::array<SwoopWander, 5>& wanders() const { return wanders_; }
  const SwoopTeapotFlight& teapot() const { return teapot_; }
  double teapotWait() const { return teapotWait_; }

 private:
  void start();
  float nextRandom();
  void makeCurve(float loudness);
  void stepSurface(const Hearing& hearing, float loudness);
  void buildRibbons();

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> ribbonPipeline_;
  std::shared_ptr<DynamicBuffer> ribbonBuffer_;
  std::vector<SwoopRibbonVertex> ribbonVertices_;
  std::array<SwoopCurve, kSwoopHistory> history_{};
  std::int32_t historyHead_ = 0;
  std::int32_t historyCount_ = 0;
  std::array<SwoopWander, 5> wanders_{};
  bool started_ = false;
  std::uint32_t launch_ = 0;
  double phase_ = 0;
  SwoopShape shape_;
  double spin_ = 0;
  double knotPhase_ = 0;
  double hueDrift_ = 0;
  float hueNow_ = 0;
  std::shared_ptr<Pipeline> surfacePipeline_;
  std::shared_ptr<DynamicBuffer> surfaceBuffer_;
  std::vector<SwoopSurfaceVertex> surfaceVertices_;
  SwoopCurve frozenCurve_{};
  bool frozen_ = false;
  double surfaceSpin_ = 0;
  double teapotWait_ = 180;
  SwoopTeapotFlight teapot_;
  float teapotAngle_ = 0;
  bool quickTeapot_ = false;
  std::uint32_t random_ = 0x9E3779B9u;
  SwoopCurve curve_{};
  SwoopPoints points_{};
  FrameUniforms uniforms_{};
  std::array<std::shared_ptr<DynamicBuffer>, 2> watchers_;
  std::size_t watcherCount_ = 0;
};

std::unique_ptr<EffectModule> makeSwoop();

}  // namespace lum
