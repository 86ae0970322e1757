#pragma once
// The Crossing: three street crossings side by side on a rainy night, seen from mostly overhead, with six lanes
// of walkers under umbrellas in six colours. Every new sound sends a walker out into the lane of its colour:
// the beat into red, the bass into yellow, the higher band groups into green, sea green, blue and rose. The
// street is drawn once per picture size into four kept pictures; each frame one fullscreen pass draws the
// walkers over it from a block of walker records and per-tile lists of the walkers near each tile.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/common/BandRiseFollower.h"
#include "places/vol5/CrossingBlock.h"
#include "places/vol5/CrossingCrowd.h"
#include "render/FramePasses.h"
#include "render/Rightsizer.h"

namespace lum {

class DepthState;
class Pipeline;
class PassScope;
class Texture;

class CrossingEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "CrossingEffect 0.1";

  ~CrossingEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& table) override;

  // The street's ends on one side (-1 left, +1 right), per lane, for a picture of that aspect: how far the
  // street reaches beyond the middle before it leaves the view.
  static CrossingCrowd::Ends streetEnds(float aspect, double side);

  bool makePicture(std::uint32_t width, std::uint32_t height);
  bool makeStreetPictures(std::uint32_t width, std::uint32_t height);
  bool keepStreet(FramePasses& passes, float aspect);
  bool drawCrossing(PassScope& scope, float aspect);

  const CrossingCrowd& crowd() const { return crowd_; }
  const RenderTarget* picture() const { return picture_.get(); }
  std::uint32_t divisor() const { return divisor_; }
  bool divisorFixed() const { return divisorFixed_; }
  bool streetKept() const { return streetKept_; }
  double eyeDistance() const { return eyeDistance_; }
  const std::array<std::int32_t, CrossingCrowd::kLanes>& setOut() const { return setOut_; }

 private:
  void moveLeans(const Hearing& hearing, double d);
  void takeEnds(float aspect);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> crossingPipeline_;
  std::shared_ptr<Pipeline> compositePipeline_;
  std::shared_ptr<DepthState> depthState_;
  std::shared_ptr<DynamicBuffer> blockBuffer_;
  std::shared_ptr<DynamicBuffer> tileBuffer_;
  CrossingTiles tiles_;
  std::vector<std::uint32_t> tileWords_;
  std::int32_t memberships_ = 0;
  std::shared_ptr<RenderTarget> picture_;
  bool pictureDrawn_ = false;
  std::shared_ptr<Pipeline> streetPipeline_;
  std::array<std::shared_ptr<RenderTarget>, 4> streetPictures_;
  std::shared_ptr<DynamicBuffer> streetBlockBuffer_;
  bool streetKept_ = false;
  bool streetLive_ = false;
  std::uint32_t divisor_ = 1;
  bool divisorFixed_ = false;
  Rightsizer rightsizer_;
  std::shared_ptr<Texture> dice_;
  CrossingCrowd crowd_;
  std::uint32_t seed_ = 0;
  bool crowdFilled_ = false;
  double clock_ = 0;
  float eyeDistance_ = 56;
  BandRiseFollower follower_;
  double sinceBeat_ = 60;
  std::array<std::int32_t, CrossingCrowd::kLanes> setOut_{};
  std::int32_t noRoom_ = 0;
  std::int32_t notDrawn_ = 0;
  float aspect_ = 1;
  float endsAspect_ = -1;
  CrossingCrowd::Ends newLeft_{}, newRight_{};
  CrossingBlock block_;
  PassDescription streetPass_;
  PassDescription picturePass_;
};

// The 256 x 256 bytes of the ground's dice: each the hash of its column and row, read as signed bytes.
std::vector<std::uint8_t> crossingDice();

std::unique_ptr<EffectModule> makeCrossing();

}  // namespace lum
