#pragma once
// The Falls: a sheet of water made of drops leaves a lip at the top of a carved rock face, falls, bends onto the
// floor and runs out towards the viewer under a dusk sky; now and then a station wagon drives up beside it,
// parks and reverses away. Each column of drops follows one part of the spectrum, hits lift the lip, beats push
// it forward, and the wagon comes when the music turns quieter or falls silent. Reflections are traced through a
// ray scene where the graphics can build one.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "effect/Effect.h"
#include "places/vol3/falls/CascadePasses.h"
#include "places/vol3/falls/CascadeUniforms.h"
#include "places/vol3/falls/FallsPath.h"
#include "places/vol3/falls/FallsWagon.h"
#include "places/vol3/falls/FallsWater.h"

namespace lum {

class Pipeline;

// The camera's four settings, changed by the camera commands.
struct CascadeEye {
  float turn = 0.6458f;
  float up = 0.65f;
  float back = 2;
  float aim = 0.55f;
  bool isometric = false;
};

// A rank born this frame: its index and its birth time.
struct CascadeRankBirth {
  std::uint32_t rank = 0;
  float birth = 0;
};

class CascadeEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "CascadeEffect 2.0";

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;
  CommandResult command(std::uint8_t code, std::int32_t argument) override;

  const CascadeUniforms& uniforms() const { return uniforms_; }
  const CascadePasses* passes() const { return passes_.get(); }
  const std::shared_ptr<RenderTarget>& surface() const { return surface_; }
  const CascadeEye& eye() const { return eye_; }
  bool traced() const { return traced_; }
  std::uint64_t ranksBorn() const { return ranksBorn_; }
  const std::vector<CascadeRankBirth>& pendingRanks() const { return pendingRanks_; }
  // The size of the Falls' picture for a screen: the screen's own, or where the processor draws, which shades
  // every pixel itself, 544 by 306's pixels at most, stretched by the compose pass.
  static PixelSize surfaceSize(std::uint32_t width, std::uint32_t height, bool processor);
  // The rank of the drop `age` ranks older than the newest, in a ring of `ranks`.
  static std::uint32_t rankAged(std::uint32_t newestRank, std::uint32_t age, std::uint32_t ranks);

 private:
  void readSettings();
  void fillUniforms(std::uint32_t launch);
  void logSummary() const;
  void advance(const Hearing& hearing, float dt);
  void bearRanks();
  void followSlideshow(double dt);
  void readEyeOnce();
  void updateCamera();
  void updateView(float aspect);
  void askGrabAt();
  void awaitGrab();
  void writeGrab(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height);
  void logProbe();

  RenderDevice* device_ = nullptr;
  bool processor_ = false;
  PhotoSlideshow* photos_ = nullptr;
  std::unique_ptr<CascadePasses> passes_;
  std::shared_ptr<Pipeline> composePipeline_;
  std::shared_ptr<RenderTarget> surface_;
  CascadeUniforms uniforms_;
  FallsSettings settings_;
  FallsLayout layout_;
  std::unique_ptr<FallsWater> water_;
  std::unique_ptr<FallsWagonSchedule> wagon_;
  FallsWagonRecord wagonRecord_{};
  std::vector<CascadeRankBirth> pendingRanks_;
  std::uint32_t newestRank_ = 0;
  std::uint32_t aliveRanks_ = 0;
  double clock_ = 0;
  double lastRankTime_ = 0;
  float level_ = 0;
  std::uint64_t ranksBorn_ = 0;
  std::int32_t framesAdvanced_ = 0;
  double lastProbe_ = 0;
  std::uint32_t requestedColumns_ = 0;
  std::uint32_t requestedRanks_ = 0;
  float lipLift_ = 0.9f;
  float lipPush_ = 0.35f;
  CascadeEye eye_;
  bool eyeRead_ = false;
  std::array<float, 3> eyePoint_{};
  std::array<float, 3> target_{};
  double isoHalfHeight_ = 0;
  bool grabAsked_ = false;
  int grabWait_ = 0;
  // The advanced-frame count a LUM_CASCADE_GRAB_AT grab was last asked at, so a count is asked for once.
  std::optional<std::int32_t> grabAskedAt_;
  bool probe_ = false;
  bool traced_ = false;
  std::shared_ptr<Texture> picture_, previousPicture_;
};

std::unique_ptr<EffectModule> makeFalls();

}  // namespace lum
