#pragma once
// The Hearth: three logs burning in a brick fireplace at night. The fire is a gas solved on the graphics in fixed
// steps; around it the music moves the hearth's small things (a kick breathes on the coals, a snare pops and jets,
// chestnuts hop and split, the kettle steams and knocks, the cones take the melody's colours). Each frame the
// place follows what it hears, steps the gas, moves the sparks with it, marches the flames through it into a
// smaller picture, and composes the room, the fire's light and the hearth's things on screen.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/vol8/WoodFireBlocks.h"
#include "places/vol8/WoodFireFollower.h"
#include "places/vol8/WoodFireGasBox.h"
#include "places/vol8/WoodFireHearth.h"
#include "places/vol8/WoodFireReaction.h"
#include "places/vol8/WoodFireSpots.h"
#include "places/vol8/WoodFireTierJudge.h"

namespace lum {

class Buffer;
class KernelPipeline;
class Pipeline;
class RenderTarget;

class WoodFireEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "WoodFireEffect 1.0";

  // `tiers` are the two tiers' grids; tests hand a tiny box in place of the lower one.
  explicit WoodFireEffect(const std::array<WoodFireTierShape, 2>& tiers = kWoodFireTiers);
  ~WoodFireEffect() override;

  // The size the room, the flames' frame and the compose are drawn at for a screen: the screen's own, or where the
  // processor draws, which shades every pixel itself, the flames' budget there (416 by 234's pixels), stretched on
  // to the screen: the compose there costs a shading of every light, ember and puff a pixel.
  static PixelSize drawnSize(std::uint32_t width, std::uint32_t height, bool processor);

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  bool makeTier(WoodFireTier tier);
  void react(const WoodFireFollower& follower, double dt);

  const WoodFireTierJudge& judge() const { return judge_; }
  WoodFireTier tierMade() const { return tierMade_; }
  std::int32_t stepsThisFrame() const { return stepsThisFrame_; }
  std::uint64_t steps() const { return steps_; }
  const WoodFireView& view() const { return view_; }
  // The pictures the compose samples, which the frame's passes are told to keep for the screen pass.
  std::array<const RenderTarget*, 6> composed() const;
  // Where the processor draws, the composed hearth the screen pass stretches; none elsewhere.
  const RenderTarget* shown() const { return shown_.get(); }

 private:
  bool makePictures(std::uint32_t width, std::uint32_t height);
  bool runDetail(FramePasses& passes);
  void drawRoom(FramePasses& passes);
  void moveSparks(FramePasses& passes, std::int32_t steps);
  void drawFlames(FramePasses& passes);
  void compose(EncodeScope& scope);
  void composeShown(FramePasses& passes);
  void writeStepParams();
  void fillSparkParams(std::int32_t steps);
  void followInView();

  std::array<WoodFireTierShape, 2> tiers_;
  RenderDevice* device_ = nullptr;
  std::unique_ptr<WoodFireGasBox> gasBox_;
  std::shared_ptr<KernelPipeline> noiseKernel_, tableKernel_, sparkKernel_;
  std::shared_ptr<Pipeline> roomPipeline_, marchPipeline_, sparkPipeline_, composePipeline_, stretchPipeline_;
  std::shared_ptr<RenderTarget> detail_, table_, roomColour_, roomSecond_, flames_;
  // Where the processor draws: the composed hearth at the drawn size, which the screen pass stretches.
  std::shared_ptr<RenderTarget> shown_;
  bool processor_ = false, shownDrawn_ = false;
  std::shared_ptr<Buffer> sparkBuffer_, sceneBuffer_;
  WoodFireFollower follower_;
  WoodFireHearth hearth_;
  std::array<WoodFireSpot, 10> spots_;
  WoodFireTierJudge judge_;
  WoodFireTier tierMade_ = WoodFireTier::lower;
  double fadeTime_ = 0;
  double flameClock_ = 0, fireTime_ = 0;
  std::uint32_t sparkCount_ = 0;
  WoodFireReaction reaction_;
  WoodFireView view_;
  WoodFireSparkView sparkView_;
  WoodFireSparkParams sparkParams_;
  PixelSize pictureSize_, flameSize_;
  bool detailMade_ = false, roomDrawn_ = false;
  double stepCarry_ = 0;
  std::int32_t stepsThisFrame_ = 0;
  std::uint64_t steps_ = 0;
  std::uint64_t kicks_ = 0;
};

std::unique_ptr<EffectModule> makeWoodFire();

}  // namespace lum
