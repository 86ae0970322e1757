#pragma once
// Murmur: a murmuration of starlings, tens to hundreds of thousands of birds flown on the graphics, swirling as
// one dark shape against a dusk sky over water. The story (MurmurStory) says where the flock goes; the passes
// (MurmurPasses) sort, step, splat and resolve the birds; the backdrop is drawn only when the picture's size
// changes; the screen pass composes both with the water's motion. The bird count comes from the machine tier,
// from LUM_MURMUR_PARTICLES or from the rightsizer's measurements.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "effect/Effect.h"
#include "places/vol2/MurmurPasses.h"
#include "places/vol2/MurmurRecords.h"
#include "places/vol2/MurmurSettings.h"
#include "places/vol2/MurmurStory.h"
#include "render/Rightsizer.h"

namespace lum {

class Pipeline;

// The 32 bytes the compose reads.
struct MurmurComposeBlock {
  float aspect = 1;
  float clock = 0;
  float fade = 1;
  float storySeconds = 0;
  float skim = -1;
  float episodeSide = 1;
  float beatAge = 100;
  float beatLength = 0.34f;
};
static_assert(sizeof(MurmurComposeBlock) == 32);

class MurmurEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "MurmurEffect 1.0";

  explicit MurmurEffect(const MurmurSettings& settings) : settings_(settings) {}

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  // Birds a machine tier flies.
  // The birds of one murmuration on a device that draws with the processor: still a flock that turns as one.
  static constexpr std::uint32_t kProcessorBirds = 20000;
  static std::uint32_t tierBirds(const DeviceTier& tier);

  const MurmurParams& params() const { return params_; }
  const MurmurPasses* passes() const { return passes_.get(); }
  const MurmurStory& story() const { return story_; }
  const std::shared_ptr<RenderTarget>& flockTarget() const { return flockTarget_; }
  const std::shared_ptr<RenderTarget>& backdropTarget() const { return backdropTarget_; }
  std::uint32_t birds() const { return birds_; }
  bool stepDue() const { return stepDue_; }
  float fade() const { return fade_; }
  double clock() const { return clock_; }

 private:
  bool ensureTargets(const Hearing& hearing);
  void rightsize(const Hearing& hearing, double dt);
  // True on a new whole beat.
  bool takePulses(const Hearing& hearing, double dt);
  void followBeat(const Hearing& hearing, double dt, bool newBeat, float loud);
  void placeLobes(float aspect);
  void timeStep(const Hearing& hearing, double dt);
  void fillParams(const Hearing& hearing, double dt, float loud, float pace);
  void reportStory(const Hearing& hearing) const;

  MurmurSettings settings_;
  Rightsizer rightsizer_;
  bool asked_ = false;
  bool measuring_ = false;
  std::uint32_t birds_ = 0;
  std::uint32_t divisor_ = 0;
  std::string deviceName_;
  std::uint64_t askedPixels_ = 0;
  bool fromEnvironment_ = false;
  // A device that draws with the processor keeps the flock made for it: the rightsizer's lowest rung is several
  // times too many birds for a processor's frame.
  bool keepOwnCount_ = false;
  double frameMs_ = 0;
  float fade_ = 1;
  RenderDevice* device_ = nullptr;
  MurmurStory story_{0};
  std::unique_ptr<MurmurPasses> passes_;
  std::shared_ptr<Pipeline> composePipeline_;
  std::shared_ptr<RenderTarget> flockTarget_;
  std::shared_ptr<RenderTarget> backdropTarget_;
  bool backdropStale_ = true;
  std::array<MurmurLobe, 2> lobes_{};
  std::uint32_t lobeCount_ = 0;
  double clock_ = 0;
  MurmurParams params_;
  double lastBeats_ = 0;
  float beatPulse_ = 0;
  float onsetPulse_ = 0;
  float onsetParity_ = 0;
  float onsetSign_ = 1;
  std::uint64_t onsets_ = 0;
  float kickPulse_ = 0;
  float level_ = 0;
  float stepClock_ = 0;
  float beatAge_ = 100;
  float beatLength_ = 0.34f;
  float skim_ = -1;
  float episodeSide_ = 1;
  bool stepDue_ = false;
  bool steppedOnce_ = false;
  std::uint32_t frames_ = 0;
  bool profileSaid_ = false;
};

std::unique_ptr<EffectModule> makeMurmur();

}  // namespace lum
