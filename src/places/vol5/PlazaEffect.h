#pragma once
// The Toll Plaza: a toll gate on a bridge at night with a lane for each band; every new sound lets one car
// through its lane's gate. The beat opens the first lane and the band-rise follower's answers the others. The
// whole scene reaches the shaders in one frame block; the road and cars are drawn at a reduced size into two
// pictures (the lit scene and its lights) and composed at the full size, or drawn in one pass.
#include <array>
#include <cstdint>
#include <memory>
#include <numbers>

#include "effect/Effect.h"
#include "places/common/BandRiseFollower.h"
#include "places/vol5/PlazaBlock.h"
#include "places/vol5/PlazaEye.h"
#include "places/vol5/PlazaLane.h"
#include "render/FramePasses.h"

namespace lum {

class DepthState;
class Pipeline;

class PlazaEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "PlazaEffect 0.2";

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& table) override;

  // The smaller pictures of the road, the lit scene and its lights, that the screen pass composes; empty until
  // the road is drawn smaller.
  const std::array<std::shared_ptr<RenderTarget>, 2>& roadPictures() const { return roadPictures_; }

 private:
  void step(const Hearing& hearing);
  void logFrame(const Hearing& hearing, bool beatNow, std::int32_t answer, std::int32_t lane);
  void gather(const Hearing& hearing, bool beatNow, std::int32_t lane);
  void release(int lane);
  bool makeRoadPictures(std::uint32_t width, std::uint32_t height);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> onePass_;
  std::shared_ptr<Pipeline> roadPipeline_;
  std::shared_ptr<Pipeline> overRoad_;
  std::shared_ptr<DepthState> depthState_;
  std::array<std::shared_ptr<RenderTarget>, 2> roadPictures_;
  PassDescription roadPass_;
  std::int32_t roadDivisor_ = 4;
  PixelSize roadDrawn_;
  std::shared_ptr<DynamicBuffer> blockBuffer_;
  bool blockReady_ = false;
  PlazaLane lanes_[PlazaLane::kLanes];
  BandRiseFollower follower_;
  PlazaEye eye_;
  double sinceBeat_ = 60;
  double logTime_ = 0;
  std::int32_t kicks_ = 0, onsets_ = 0, bassRises_ = 0, frames_ = 0;
  std::int32_t asked_[9] = {};
  double bandSums_[8] = {};
  double fastestBass_ = 0;
  bool log_ = false;
  double clock_ = 0;
  std::int32_t newSounds_ = 0;
  std::int32_t letGo_[PlazaLane::kLanes] = {};
  std::int32_t carsLetGo_ = 0;
  double fixedPitch_ = std::numbers::pi / 2, fixedYaw_ = 0, fixedDistance_ = 84;
  bool fixedEye_ = false;
  float aspect_ = 1;
  PlazaBlock block_;
};

std::unique_ptr<EffectModule> makePlaza();

}  // namespace lum
