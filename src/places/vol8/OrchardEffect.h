#pragma once
// The Orchard in the Wind: old apple trees in a November breeze, every branch and leaf its own, with deer,
// turkeys, crows, robins, waxwings and foxes among them. The world lives on the processor (OrchardWorld); the
// six grown tree kinds are uploaded once, and each frame carries the planted trees, their branch sway, the loose
// apples and leaves and the animals' blobs to the graphics. Kernels decide there where every drawn leaf, apple
// and grass blade goes; the sun's shadow map and a four-sample main pass, resolved into one picture, draw it (at
// one sample a pixel a mend pass fades the pixels leaves and twigs cover in part into what lies behind them).
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "effect/Effect.h"
#include "places/vol8/OrchardFrameShape.h"
#include "places/vol8/OrchardPlacements.h"
#include "places/vol8/OrchardWorld.h"
#include "render/FramePasses.h"

namespace lum {

class Buffer;
class KernelPipeline;
class KernelScope;
class PassScope;
class Pipeline;

// The graphics copies of one grown tree kind.
struct OrchardTreeBuffers {
  std::shared_ptr<Buffer> branches;
  std::shared_ptr<Buffer> barkVertices;
  std::shared_ptr<Buffer> barkIndices;
  std::shared_ptr<Buffer> leaves;
  std::shared_ptr<Buffer> apples;
  std::shared_ptr<Buffer> farTrunk;  // the coarser trunk of a tree past 70 m; none unless the frame's shape asks
  OrchardKindCounts counts;
};

class OrchardEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "OrchardEffect 3.0";
  static constexpr std::size_t kWatchers = 10;

  OrchardEffect() = default;
  ~OrchardEffect() override;

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  void statistics(std::vector<StatLine>& lines) override;

  const OrchardWorld& world() const { return world_; }
  OrchardWorld& world() { return world_; }
  bool frameReady() const { return frameReady_; }
  bool groundOnly() const { return groundOnly_; }
  const RenderTarget* picture() const { return picture_.get(); }

  // `LUM_ORCHARD_ONLY` asks for the ground alone only when it is exactly "ground".
  static bool asksGroundOnly(const char* value);

 private:
  bool makeTreeBuffers();
  bool makeMeshes();
  bool makeDynamicBuffers();
  bool makePipelines();
  std::shared_ptr<Buffer> staticBuffer(const void* bytes, std::size_t length);
  bool upload(const std::shared_ptr<DynamicBuffer>& buffer, const void* bytes, std::size_t length);
  bool uploadSway(std::size_t kind);
  bool uploadBlobs();

  bool ensureTargets(std::uint32_t width, std::uint32_t height);
  void recordPasses(FramePasses& passes);
  void refreshPatches();
  bool ensurePlacements();
  bool sunDue();
  void placeInstances(FramePasses& passes, bool sun);
  void placeLeaves(KernelScope& scope, const std::vector<OrchardBatch>& batches,
                   const std::vector<std::uint32_t>& bases);
  void placeApples(KernelScope& scope, const std::vector<OrchardBatch>& batches,
                   const std::vector<std::uint32_t>& bases);
  void placeBlades(KernelScope& scope);
  void shadowPass(FramePasses& passes);
  void drawBlobs(PassScope& scope, const std::shared_ptr<Pipeline>& pipeline);
  void mainPass(FramePasses& passes);
  void mendPass(FramePasses& passes);
  void drawLoose(PassScope& scope);
  void drawGrass(PassScope& scope);
  void drawTrees(PassScope& scope, bool sun);
  void drawLeaves(PassScope& scope, std::uint64_t leaves, bool reduced);
  bool placedFor(const std::shared_ptr<Buffer>& buffer, std::uint64_t capacity, std::uint64_t base,
                 std::uint64_t count, bool sun) const;

  RenderDevice* device_ = nullptr;
  OrchardWorld world_;
  std::array<OrchardTreeBuffers, OrchardWorld::kKinds> treeBuffers_{};
  std::array<OrchardKindCounts, OrchardWorld::kKinds> kindCounts_{};
  std::shared_ptr<Buffer> leafCard_;
  std::shared_ptr<Buffer> leafCardReduced_;
  std::shared_ptr<Buffer> appleVertices_;
  std::shared_ptr<Buffer> appleNormals_;
  std::shared_ptr<Buffer> appleIndices_;
  std::uint32_t appleIndexCount_ = 0;
  std::shared_ptr<Buffer> patchBuffer_;
  std::shared_ptr<Buffer> sphereVertices_;
  std::shared_ptr<Buffer> sphereIndices_;
  std::uint32_t sphereIndexCount_ = 0;
  float patchAspect_ = 0;
  std::shared_ptr<DynamicBuffer> instanceBuffer_;
  std::shared_ptr<DynamicBuffer> fallenBuffer_;
  std::shared_ptr<DynamicBuffer> tornBuffer_;
  std::shared_ptr<DynamicBuffer> blobBuffer_;
  std::array<std::shared_ptr<DynamicBuffer>, OrchardWorld::kKinds> swayBuffers_{};
  std::array<std::shared_ptr<DynamicBuffer>, kWatchers> watchers_{};
  std::uint64_t watcherCount_ = 0;
  bool frameReady_ = false;
  std::shared_ptr<Pipeline> barkPipeline_, leafPipeline_, applePipeline_, fallenPipeline_, tornPipeline_,
      grassPipeline_, skyPipeline_;
  std::shared_ptr<KernelPipeline> leafPlaceKernel_, applePlaceKernel_, bladePlaceKernel_;
  std::shared_ptr<Buffer> leafPlacements_, applePlacements_, bladePlacements_;
  std::uint64_t leafCapacity_ = 0, appleCapacity_ = 0, bladeCapacity_ = 0;
  // The leaf and apple placements the shadow pass reads exist only once a placement pass has run.
  bool placed_ = false;
  OrchardPlacementPlan plan_;
  std::shared_ptr<Pipeline> barkShadowPipeline_, leafShadowPipeline_, appleShadowPipeline_, blobPipeline_,
      blobShadowPipeline_;
  std::shared_ptr<DepthState> depthWrite_;
  std::shared_ptr<DepthState> depthBehind_;
  std::shared_ptr<RenderTarget> shadowMap_;
  std::shared_ptr<RenderTarget> picture_;
  // What the main pass draws: its samples resolved into the picture, or at one sample mended into it.
  std::shared_ptr<RenderTarget> colour_;
  std::shared_ptr<RenderTarget> depth_;
  std::uint32_t targetWidth_ = 0, targetHeight_ = 0;
  OrchardFrameShape shape_;
  std::shared_ptr<Pipeline> showPipeline_;
  std::shared_ptr<Pipeline> mendPipeline_;  // none with several samples a pixel
  std::uint32_t seed_ = 0;
  bool groundOnly_ = false;
  std::uint32_t blobsDrawn_ = 0;  // the animals' blobs this frame
  // The sun's shadow map is drawn again when this many frames have passed since it last was; none before the first.
  std::uint32_t framesSinceSun_ = 0;
  bool sunDrawn_ = false;
  // Kept between frames so that a frame describes its passes without new memory.
  KernelPassDescription placeDescription_;
  PassDescription shadowDescription_;
  PassDescription mainDescription_;
  PassDescription mendDescription_;
};

std::unique_ptr<EffectModule> makeOrchard();

}  // namespace lum
