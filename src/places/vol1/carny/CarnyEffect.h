#pragma once
// Carny: a ball-toss booth at night, seen from the thrower's side. The music throws balls at the milk bottles,
// rings at the hinged targets and darts at the porcelain; the program's dancer rides a rail along the top of
// the booth as a flat card until a throw knocks it off. The camera moves now and then between three places
// along the front. Everything is drawn in one pass into an offscreen picture developed onto the screen.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "places/vol1/carny/CarnyStall.h"
#include "places/vol1/dancer/Shoetap.h"

namespace lum {

class Buffer;
class DepthState;
class DynamicBuffer;
class PassScope;
class Pipeline;
class RenderDevice;
class RenderTarget;

// Where the camera stands along the booth's front, and the stage it moves to on a rare beat.
struct CarnyCamera {
  int stage = 0;
  double lastMove = 0;
  std::int64_t lastBeat = -1;
  std::uint32_t random = 1;
  float view = 0;
  float from = 0;
  double moveStart = -1;

  // One frame; answers the name of the stage a move began towards, or null.
  const char* follow(double beats, double seconds, double dt);
  static float stagePosition(int stage);
};

class CarnyEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "CarnyEffect 1.0";
  static constexpr std::size_t kInstances = 2048;
  static constexpr int kLogEvery = 300;

  ~CarnyEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  const char* modeName() override;

  const CarnyStall* stall() const { return stall_.get(); }
  // The offscreen picture the stall is drawn into, which the screen pass develops.
  const std::shared_ptr<RenderTarget>& picture() const { return surface_; }
  const CarnyCamera& camera() const { return camera_; }

 private:
  bool makePipelines();
  bool ensureTargets(std::uint32_t width, std::uint32_t height);
  CarnyVisitor moveDancer(const Hearing& hearing, std::uint32_t width, std::uint32_t height);
  void logNow(std::size_t written);
  void drawStall(PassScope& scope, bool cardShown);
  void drawShapes(PassScope& scope, bool cardShown);

  RenderDevice* device_ = nullptr;
  std::unique_ptr<CarnyStall> stall_;
  std::shared_ptr<Pipeline> backdrop_;
  std::shared_ptr<Pipeline> mesh_;
  std::shared_ptr<Pipeline> glowLook_;
  std::shared_ptr<Pipeline> compose_;
  std::shared_ptr<Pipeline> cardLook_;
  std::shared_ptr<Buffer> shapes_;
  std::shared_ptr<DynamicBuffer> instanceBuffer_;
  std::vector<CarnyInstance> instances_;
  std::vector<CarnyDraw> draws_;
  CarnyDraw glowDraw_;
  CarnyDraw cardDraw_;
  std::shared_ptr<RenderTarget> surface_;
  std::shared_ptr<RenderTarget> depth_;
  std::shared_ptr<DepthState> noDepth_;
  std::shared_ptr<DepthState> depthTestWrite_;
  std::shared_ptr<DepthState> depthTestOnly_;
  Shoetap dancer_;
  std::uint32_t launch_ = 0;
  bool dancerReady_ = false;
  FrameUniforms uniforms_{};
  bool ready_ = false;
  bool instancesSent_ = false;
  bool portraitDrawn_ = false;
  std::array<std::shared_ptr<DynamicBuffer>, 2> kept_;
  std::size_t keptCount_ = 0;
  int logCountdown_ = 0;
  CarnyCamera camera_;
};

std::unique_ptr<EffectModule> makeCarny();

}  // namespace lum
