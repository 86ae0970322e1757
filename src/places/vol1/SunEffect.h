#pragma once
// Derizid Evi: a turbulent star seen from a slow orbit in space. One full-screen shader draws the star, its
// spots, flares, arches, bass ring and planets from the scene the processor simulates (SunScene); it is
// expensive, so it draws into the top-left corner of an offscreen target at a scale that follows the machine's
// frame time, and a second full-screen shader brings that corner up to the screen. Now and then a teapot visitor
// falls past, drawn as a mesh over the composed picture.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effect/Effect.h"
#include "effect/MachineTier.h"
#include "hearing/Hearing.h"
#include "places/vol1/SunScene.h"
#include "render/FramePasses.h"

namespace lum {

class Pipeline;

// LUM_SUN_SCALE's text as the fixed scale: the number when it lies from √0.18 to 1, else 0 (automatic), with
// one line saying it is ignored. Unset or empty: 0, silently.
double sunFixedScale(const char* text);
// LUM_SUN_SEED's text as the scene's seed: its leading whole number n (0 when none) as n × 0x9E3779B1 | 1.
std::uint32_t sunSeedFromText(const char* text);
// The drawn corner's side for a full side of `full` at scale `scale`: rounded, at least 1, at most `full`.
std::uint32_t sunScaledSide(double scale, std::uint32_t full);

class SunEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "SunEffect 1.0";
  static constexpr std::size_t kVisitorBytes = SunScene::kVisitorVertices * sizeof(SunVertex);

  ~SunEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const SunScene& scene() const { return scene_; }
  const FrameUniforms& uniforms() const { return uniforms_; }
  std::uint32_t scaledWidth() const { return scaledWidth_; }
  std::uint32_t scaledHeight() const { return scaledHeight_; }
  double fixedScale() const { return fixedScale_; }
  bool ready() const { return ready_; }
  bool visitorDrawn() const { return visitorDrawn_; }
  const std::shared_ptr<RenderTarget>& sceneTarget() const { return sceneTarget_; }

 private:
  bool ensureDepth(std::uint32_t width, std::uint32_t height);
  void followScale(const Hearing& hearing);
  void prepareVisitor();
  void packFeatures();
  void report(const Hearing& hearing) const;

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> sun_;
  std::shared_ptr<DynamicBuffer> features_;
  SunScene scene_;
  MachineTier tier_{MachineTier::standard};
  std::shared_ptr<Pipeline> visitor_;
  std::shared_ptr<DynamicBuffer> visitorBuffer_;
  std::vector<SunVertex> visitorVertices_;
  std::uint32_t visitorCount_ = 0;
  std::shared_ptr<RenderTarget> sceneTarget_;
  std::shared_ptr<Pipeline> compose_;
  std::uint32_t scaledWidth_ = 0;
  std::uint32_t scaledHeight_ = 0;
  double fixedScale_ = 0;
  std::shared_ptr<RenderTarget> depth_;
  std::shared_ptr<DepthState> depthState_;
  FrameUniforms uniforms_{};
  std::array<std::shared_ptr<DynamicBuffer>, 2> watchers_;
  std::size_t watcherCount_ = 0;
  bool visitorDrawn_ = false;
  bool ready_ = false;
  PassDescription cornerPass_;
};

std::unique_ptr<EffectModule> makeSun();

}  // namespace lum
