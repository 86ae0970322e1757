#pragma once
// The Shellfield: an eye flies low over an endless procedural terrain covered by a neon lattice of thin tubes
// with a bead at every node, the nodes' colours slowly turning round the hue circle, a sky behind, and fountains
// of sparks rising from the lattice on the beat. Everything is drawn inside the program's screen pass.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "effect/Effect.h"
#include "hearing/Hearing.h"
#include "render/EncodeScope.h"
#include "render/FramePasses.h"
#include "places/common/Camera.h"
#include "places/vol1/ShellfieldFountains.h"
#include "places/vol1/ShellfieldSight.h"
#include "places/vol1/ShellfieldWindow.h"

namespace lum {

class Buffer;
class Pipeline;

// Where the eye is at a time, how it sees, and how high the horizon stands on the picture (0 to 0.98).
struct ShellfieldView {
  float eye[3] = {0, 0, 0};
  Matrix4 matrix;
  float horizon = 0.5f;
};
ShellfieldView shellfieldFlight(float seconds, float aspect);

class ShellfieldEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "ShellfieldEffect 1.0";
  static constexpr std::uint32_t kBeadCorners = 240;
  static constexpr std::uint32_t kSparkCorners = 17400;
  // A fountain's sparks are born over its first 0.45 s and each lives 1.8 s (shellfieldParticleVertex): a
  // fountain older than this, or not yet started, has nothing to draw.
  static constexpr float kSparkSeconds = 0.45f + 1.8f;
  static constexpr double kLongestWait = 30;

  // The fountains sparkle unless LUM_SHELL_SPARKLESS asks otherwise: unset, empty or "0" keeps them.
  static bool sparklesWanted();

  ShellfieldEffect();
  ~ShellfieldEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  // On a device that draws with the processor the place draws into a picture of its own, 640 by 360's pixels,
  // which the screen pass stretches over the screen; elsewhere it draws in the screen pass itself.
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void setOwnClock(bool own) override { ownClock_ = own; }
  std::string_view nowShowing() override { return timeout_; }
  CommandResult command(std::uint8_t code, std::int32_t value) override;
  CommandResult toggle(std::uint8_t code) override;

  const FrameUniforms& uniforms() const { return uniforms_; }
  const ShellfieldFountains& fountains() const { return fountains_; }
  const ShellfieldWindowBuilder& builder() const { return builder_; }
  bool sparkles() const { return sparkles_; }
  bool occludingGround() const { return occludingGround_; }
  std::size_t beadCount() const { return beads_.size(); }
  std::size_t drawnBeadCount() const { return processor_ ? drawnBeads_.size() : beads_.size(); }
  bool fountainsUploaded() const { return fountainsUploaded_; }

 private:
  void makeBuffers();
  void makeOwnPicture();
  bool ensurePicture(PixelSize size);
  // Every layer, sky to sparks, with the depth states of the pass it is drawn in.
  void drawLayers(EncodeScope& scope, const ScreenDraw& depths);
  void followWindow(const Hearing& hearing, const float (&eye)[3]);
  void upload();
  void drawLattice(EncodeScope& scope);
  void drawGround(EncodeScope& scope);
  void drawBeads(EncodeScope& scope);
  void drawSparks(EncodeScope& scope);
  void stepFountains(const Hearing& hearing, float placeTime, const ShellfieldCorner& window);
  void watch(const std::shared_ptr<DynamicBuffer>& buffer);
  void drawLayer(EncodeScope& scope, const std::shared_ptr<Pipeline>& pipeline,
                 const std::shared_ptr<DepthState>& depth,
                 EncodeScope::CullMode cull = EncodeScope::CullMode::None);
  EncodeScope::CullMode closedSurfaces() const;
  CommandResult groundReport() const;
  CommandResult probeReport() const;

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> groundPipeline_;
  std::shared_ptr<Pipeline> latticePipeline_;
  std::shared_ptr<Pipeline> particlePipeline_;
  std::shared_ptr<DynamicBuffer> fountainBuffer_;
  ShellfieldFountains fountains_;
  bool occludingGround_ = true;
  std::int32_t probeMark_ = 0;
  bool sparkles_ = true;
  std::shared_ptr<DynamicBuffer> latticeBuffer_;
  std::shared_ptr<DynamicBuffer> groundBuffer_;
  std::shared_ptr<Buffer> tubeIndices_;
  std::shared_ptr<Buffer> groundIndices_;
  std::uint32_t tubeIndexCount_ = 0;
  std::uint32_t groundIndexCount_ = 0;
  std::shared_ptr<Pipeline> skyPipeline_;
  std::shared_ptr<Pipeline> beadPipeline_;
  std::shared_ptr<DynamicBuffer> beadBuffer_;
  std::vector<ShellfieldBead> beads_;  // every node's, as the sparks find their node's bead
  bool processor_ = false;  // four-sided tubes, a quarter of the beads and a picture of its own
  // The beads drawn: on the processor those of every second node each way in a buffer of their own, elsewhere
  // the bead buffer itself.
  std::vector<ShellfieldBead> drawnBeads_;
  std::shared_ptr<DynamicBuffer> drawnBeadBuffer_;
  ShellfieldSight sight_;
  Matrix4 viewProjection_;
  float eye_[3] = {0, 0, 0};
  // The processor's own picture, its depth, the depth states of its pass and the pipeline that stretches it.
  std::shared_ptr<RenderTarget> picture_;
  std::shared_ptr<RenderTarget> pictureDepth_;
  ScreenDraw ownDepths_;
  std::shared_ptr<Pipeline> stretchPipeline_;
  PassDescription pass_;  // kept from frame to frame, so that a frame allocates nothing
  bool pictureDrawn_ = false;
  std::vector<ShellfieldTubePoint> lattice_;
  std::vector<ShellfieldGroundVertex> ground_;
  ShellfieldWindowBuilder builder_;
  double startTime_ = -1;
  FrameUniforms uniforms_{};
  std::array<std::shared_ptr<DynamicBuffer>, 5> watchers_;
  std::size_t watcherCount_ = 0;
  bool fountainsUploaded_ = false;
  bool ownClock_ = false;
  std::string timeout_;
};

std::unique_ptr<EffectModule> makeShellfield();

}  // namespace lum
