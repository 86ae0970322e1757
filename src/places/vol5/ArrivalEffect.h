#pragma once
// The 1906 arrival: the deck of a ship coming into harbour, seen from a place inside the crowd on it. The
// people ahead raise their arms, lift their hats and wave with their rows' band groups; the crowd is solid
// geometry traced per pixel through bounding-box trees, its light worked out on a quarter of the pixels and
// walked only where that cannot settle it, and the harbour behind is drawn once per picture size.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/Effect.h"
#include "places/vol5/ArrivalCrowd.h"
#include "places/vol5/ArrivalPictures.h"
#include "places/vol5/ArrivalScene.h"
#include "places/vol5/ArrivalSeenPass.h"
#include "places/vol5/ArrivalSettings.h"
#include "places/vol5/ArrivalShapeGatherer.h"
#include "places/vol5/ArrivalShapes.h"
#include "places/vol5/ArrivalTree.h"
#include "render/Rightsizer.h"

namespace lum {

class DepthState;
class FramePasses;
class KernelPipeline;
class Pipeline;

class ArrivalEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "ArrivalEffect 0.2";

  ~ArrivalEffect() override;
  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& table) override;

  const ArrivalCrowd& crowd() const { return crowd_; }
  const RenderTarget* framePicture() const { return framePicture_.get(); }
  bool carried() const { return seen_.carried; }

  // The most pixels a frame is drawn at: the rightsizer's cap (0: none), and on a device that draws with the
  // processor, which walks every pixel's light itself, at most 384 by 216's pixels.
  static std::uint64_t drawCap(std::uint64_t rightsized, bool processor);
  // How finely the crowd's shapes are turned: coarser on a device that draws with the processor, which shades
  // and bins every triangle of the crowd, as it traces every ray, itself.
  static ArrivalShapes::Fineness shapeFineness(bool processor);

 private:
  bool makePipelines();
  bool makeShapes();
  bool makeFramePicture(PixelSize size);
  bool recordPasses(FramePasses& passes);
  bool recordLight(FramePasses& passes);
  bool recordWalk(FramePasses& passes);
  bool recordHarbour(FramePasses& passes);
  bool recordFrame(FramePasses& passes);
  template <typename Scope>
  void bindCrowd(Scope& scope);

  RenderDevice* device_ = nullptr;
  bool processor_ = false;
  std::shared_ptr<Pipeline> livePipeline_, copyPipeline_, darkPipeline_;
  std::shared_ptr<RenderTarget> framePicture_;
  Rightsizer rightsizer_;
  ArrivalSettings settings_;
  bool hasPicture_ = false;
  std::array<std::uint32_t, 12> shapeNumbers_{};
  ArrivalTree shapeTree_;
  ArrivalShapeGatherer::Rows shapeRows_{};
  std::uint64_t triangleTotal_ = 0;
  ArrivalShapeBuffers shapeBuffers_;
  ArrivalScene scene_;
  std::shared_ptr<DynamicBuffer> frameBuffer_;
  bool frameUploaded_ = false;
  ArrivalSeenPipeline seen_;
  std::shared_ptr<DepthState> seenDepthState_;
  ArrivalPictures pictures_;
  std::shared_ptr<Pipeline> lightPipeline_, quarterLightPipeline_;
  std::shared_ptr<KernelPipeline> readyKernel_, walkKernel_;
  std::shared_ptr<Pipeline> harbourPipeline_;
  ArrivalCrowd crowd_;
  double beats_ = 0;
  std::uint64_t framesTraced_ = 0;
  std::array<std::uint8_t, 352> block_{};
  std::uint32_t frameNodeCount_ = 0;
};

std::unique_ptr<EffectModule> makeArrival();

}  // namespace lum
