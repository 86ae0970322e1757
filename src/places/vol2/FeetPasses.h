#pragma once
// Dancing's GPU side: at create three kernels, four drawing pipelines, a depth state, the per-frame instance
// buffer, a 2048 × 2048 shadow map and the eight baked shoes; each frame the shoes grouped by kind and uploaded,
// then a depth-only pass from the light, the scene pass (shoes, floor and gum strand into the picture, a
// normal-and-depth target and a shoe-number target) and the ink kernel over the rectangles where shoes stand.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "places/common/KindGroups.h"
#include "places/common/VolumeMeshBake.h"
#include "places/vol2/FeetFrame.h"
#include "render/FramePasses.h"

namespace lum {

class Buffer;
class DepthState;
class DynamicBuffer;
class KernelPipeline;
class PassScope;
class Pipeline;
class RenderDevice;
class RenderTarget;

inline constexpr std::size_t kFeetShoeKindCount = 8;
using FeetKindRuns = KindRuns<kFeetShoeKindCount>;

// Every instance of kind 0 in its given order, then of kind 1 and so on, at most 26 in all; an instance's kind
// is its `kind` field rounded.
FeetKindRuns groupInstancesByKind(std::span<const FeetInstance> instances, std::vector<FeetInstance>& grouped);

class FeetPasses {
 public:
  static constexpr const char* kTag = "FeetPasses 1.0";
  static constexpr std::uint32_t kShadowSide = 2048;

  // On a device that draws with the processor every shoe triangle is worked out twice a frame (shadow and scene)
  // by it, so the shoes are sampled on a grid this much coarser: a third of the triangles, every part still
  // there.
  static constexpr float kProcessorStepScale = 1.8f;

  static std::unique_ptr<FeetPasses> create(RenderDevice& device, bool processor = false);
  // The grid a kind is sampled on, coarser on the processor.
  static VolumeBakeParams bakeGrid(int kind, bool processor);

  bool ensureTargets(std::uint32_t width, std::uint32_t height);
  std::uint64_t memoryBytes() const;
  bool upload(std::span<const FeetInstance> instances);
  bool encode(FramePasses& passes, const FeetUniforms& uniforms, std::span<const FeetInkRect> inkRects);

  const std::shared_ptr<RenderTarget>& colourTarget() const { return colour_; }
  const std::shared_ptr<DynamicBuffer>& instanceBuffer() const { return instanceBuffer_; }
  std::uint32_t indexCount(std::size_t kind) const { return indexCounts_[kind]; }
  const FeetKindRuns& runs() const { return runs_; }

 private:
  explicit FeetPasses(RenderDevice& device) : device_(&device) {}
  bool makeAll();
  std::shared_ptr<Pipeline> describePipeline(std::string_view vertex, std::string_view fragment);
  bool bake(int kind, bool processor);
  void drawShoes(PassScope& scope, const FeetUniforms& uniforms);
  bool encodeShadow(FramePasses& passes, const FeetUniforms& uniforms);
  bool encodeScene(FramePasses& passes, const FeetUniforms& uniforms);
  bool encodeInk(FramePasses& passes, const FeetUniforms& uniforms, std::span<const FeetInkRect> inkRects);
  void describePasses();

  RenderDevice* device_ = nullptr;
  std::shared_ptr<KernelPipeline> sampleKernel_;
  std::shared_ptr<KernelPipeline> normalKernel_;
  std::shared_ptr<KernelPipeline> inkKernel_;
  std::shared_ptr<Pipeline> shoePipeline_;
  std::shared_ptr<Pipeline> floorPipeline_;
  std::shared_ptr<Pipeline> shadowPipeline_;
  std::shared_ptr<Pipeline> strandPipeline_;
  std::shared_ptr<DepthState> depthState_;
  std::array<std::shared_ptr<Buffer>, kFeetShoeKindCount> vertexBuffers_;
  std::array<std::shared_ptr<Buffer>, kFeetShoeKindCount> indexBuffers_;
  std::array<std::uint32_t, kFeetShoeKindCount> indexCounts_{};
  std::array<std::uint64_t, kFeetShoeKindCount> meshBytes_{};
  std::shared_ptr<DynamicBuffer> instanceBuffer_;
  std::vector<FeetInstance> grouped_;
  FeetKindRuns runs_;
  bool uploaded_ = false;
  std::shared_ptr<RenderTarget> shadowMap_;
  std::shared_ptr<RenderTarget> colour_;
  std::shared_ptr<RenderTarget> second_;
  std::shared_ptr<RenderTarget> third_;
  std::shared_ptr<RenderTarget> depth_;
  std::uint32_t targetWidth_ = 0, targetHeight_ = 0;
  PassDescription shadowPass_;
  PassDescription scenePass_;
  KernelPassDescription inkPass_;
};

}  // namespace lum
