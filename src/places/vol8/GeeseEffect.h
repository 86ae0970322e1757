#pragma once
// The Geese Going South: skeins of geese crossing a marsh at sunset, landing on the water on a kick, swimming,
// taking off again, their wingbeats locked to the beat. The world moves on the processor (GeeseWorld); every
// goose is one instance of a single goose mesh and all the reeds one ribbon mesh, posed and swayed by the vertex
// shaders from the frame's blocks. Where the graphics allow, the geese and their reflection are drawn with four
// samples a pixel into pictures of their own and resolved, and the screen pass lays them over the marsh;
// otherwise the screen pass draws them directly.
#include <cstdint>
#include <memory>

#include "effect/Effect.h"
#include "places/vol8/GeeseBlocks.h"
#include "places/vol8/GeeseFrameLog.h"
#include "places/vol8/GeeseWorld.h"
#include "render/FramePasses.h"
#include "render/Geometry.h"

namespace lum {

class Buffer;
class Pipeline;

class GeeseEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "GeeseEffect 1.0";

  GeeseEffect() = default;
  ~GeeseEffect() override;

  // The geese's reflection is drawn at the screen's size, or on a device that draws with the processor, where
  // every sample of a smoothed picture is shaded and cleared by hand, at half its size each way: the water breaks
  // the reflection up and softens it anyway.
  static PixelSize mirrorSize(PixelSize screen, bool processor);
  // The geese themselves are smoothed in a four-sample picture of the screen's size; on a device that draws with
  // the processor (none: 0 by 0) they are drawn straight on to the screen, as its reeds are, the full-screen
  // four-sample picture costing there nearly as much as the marsh.
  static PixelSize smoothedGeeseSize(PixelSize screen, bool processor);

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;

  const GeeseWorld* world() const { return world_.get(); }
  GeeseWorld* world() { return world_.get(); }
  bool smoothed() const { return smoothed_; }
  bool geeseDrawn() const { return geeseDrawn_; }
  bool mirrorDrawn() const { return mirrorDrawn_; }
  const RenderTarget* geesePicture() const { return geesePicture_.get(); }
  const RenderTarget* mirrorColour() const { return mirrorColour_.get(); }
  const RenderTarget* mirrorHeight() const { return mirrorHeight_.get(); }

 private:
  void logFrame(const GeeseHeard& heard);
  bool ensureSmoothedTargets(std::uint32_t width, std::uint32_t height);
  bool smoothedPass(FramePasses& passes, RenderTarget* target, RenderTarget* resolve, RenderTarget* depth,
                    const std::shared_ptr<Pipeline>& pipeline, GooseBlock& block, bool mirror);
  void releaseSmoothedTargets();
  void drawGeese(EncodeScope& scope, GooseBlock& block, const std::shared_ptr<Pipeline>& pipeline, bool mirror,
                 std::uint32_t count);
  void drawGeeseOnScreen(EncodeScope& scope, const ScreenDraw& screen, bool mirrored);

  RenderDevice* device_ = nullptr;
  std::shared_ptr<Pipeline> marshPipeline_;
  std::shared_ptr<Pipeline> mirrorPipeline_;
  std::shared_ptr<Pipeline> birdPipeline_;
  std::shared_ptr<Pipeline> reedPipeline_;
  std::shared_ptr<Pipeline> mirrorColourPipeline_;
  std::shared_ptr<Pipeline> mirrorHeightPipeline_;
  std::shared_ptr<Pipeline> marshMirrorPipeline_;
  std::shared_ptr<Pipeline> smoothBirdPipeline_;
  std::shared_ptr<Pipeline> compositePipeline_;
  std::shared_ptr<DepthState> birdDepth_;
  bool smoothed_ = false;
  bool processor_ = false;
  std::shared_ptr<RenderTarget> smoothColour_;
  std::shared_ptr<RenderTarget> smoothHeight_;
  std::shared_ptr<RenderTarget> smoothDepth_;
  // The reflection's smoothed colour and depth: the geese's own when the reflection is drawn at their size.
  std::shared_ptr<RenderTarget> mirrorSmoothColour_;
  std::shared_ptr<RenderTarget> mirrorSmoothDepth_;
  std::shared_ptr<RenderTarget> geesePicture_;
  std::shared_ptr<RenderTarget> mirrorColour_;
  std::shared_ptr<RenderTarget> mirrorHeight_;
  PixelSize smoothedSize_;
  bool geeseDrawn_ = false;
  bool mirrorDrawn_ = false;
  std::shared_ptr<Buffer> birdMesh_;
  std::shared_ptr<Buffer> reedMesh_;
  std::uint32_t birdVertexCount_ = 0;
  std::uint32_t reedVertexCount_ = 0;
  std::unique_ptr<GeeseWorld> world_;
  GeeseFrameLog log_;
  std::uint32_t seed_ = 0;
  // The blocks live with the place so that a frame builds them without touching the heap or a deep stack.
  GooseBlock gooseBlock_{};
  MarshBlock marshBlock_{};
  ReedBlock reedBlock_{};
  PassDescription smoothedDescription_;
};

std::unique_ptr<EffectModule> makeGeese();

}  // namespace lum
