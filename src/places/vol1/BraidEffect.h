#pragma once
// The Braid: 24 glowing strands drawn as tubes that stream from the depth of the picture towards the eye, added
// over a feedback of the previous picture so that they leave soft trails. The strands' shapes and motion are
// BraidStrands; this is the place: camera, uniform block, buffers and passes.
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "effect/CanvasStage.h"
#include "effect/Effect.h"
#include "places/vol1/BraidStrands.h"
#include "render/FramePasses.h"

namespace lum {

class Buffer;
class DepthState;
class Pipeline;

class BraidEffect final : public EffectModule {
 public:
  static constexpr const char* kTag = "BraidEffect 1.0";
  static constexpr std::size_t kPoseBytes = kBraidStrands * kBraidSamples * sizeof(BraidStrandVertex);

  bool create(const EffectContext& context) override;
  void hear(const Hearing& hearing) override;
  std::span<const std::shared_ptr<DynamicBuffer>> frameWatchers() override;
  void encode(const FrameEncoder& encoder) override;
  void drawToScreen(const ScreenDraw& screen) override;
  std::shared_ptr<RenderTarget> pictureAsDrawn() override;

  const FrameUniforms& uniforms() const { return uniforms_; }
  const BraidStrands& strands() const { return strands_; }
  const CanvasStage& canvasStage() const { return stage_; }
  const std::shared_ptr<RenderTarget>& depthTarget() const { return depth_; }
  std::uint32_t indexCount() const { return indexCount_; }

 private:
  bool ensureDepth(std::uint32_t width, std::uint32_t height);
  void writeCamera(std::uint32_t width, std::uint32_t height);
  void uploadPoses(const Hearing& hearing, double step);
  void report(double seconds);
  void drawThreads(FramePasses& passes, const char* label, const std::shared_ptr<DynamicBuffer>& pose);

  RenderDevice* device_ = nullptr;
  CanvasStage stage_;
  FrameUniforms uniforms_{};
  bool paused_ = false;
  bool processor_ = false;
  bool ready_ = false;
  std::shared_ptr<RenderTarget> depth_;
  std::shared_ptr<DepthState> depthState_;
  BraidStrands strands_;
  std::vector<BraidStrandVertex> mainPose_;
  std::vector<BraidStrandVertex> halfPose_;
  std::shared_ptr<DynamicBuffer> mainBuffer_;
  std::shared_ptr<DynamicBuffer> halfBuffer_;
  std::shared_ptr<Buffer> indices_;
  std::shared_ptr<Pipeline> threads_;
  std::shared_ptr<Pipeline> feedback_;
  std::uint32_t indexCount_ = 0;
  std::array<std::shared_ptr<DynamicBuffer>, 2> watchers_;
  std::size_t watcherCount_ = 0;
  bool halfUploaded_ = false;
  double lastReport_ = 0;
  // Refilled each frame, so that its list keeps its memory.
  PassDescription threadsPass_;
};

std::unique_ptr<EffectModule> makeBraid();

}  // namespace lum
