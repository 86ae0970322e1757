#pragma once
// The Sea's GPU side: at create the two bake kernels, six drawing pipelines, three depth states, two per-frame
// buffers and the five baked shapes; each frame a colour and a depth target of the drawing size, this frame's
// animals and splashes in the per-frame buffers, and one pass that draws sky, sea, ship, buoy, animals and
// splashes into the colour target.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "places/common/FiveHandles.h"
#include "places/common/KindGroups.h"
#include "places/common/VolumeMeshBake.h"
#include "render/FramePasses.h"
#include "places/vol2/OceanRecords.h"

namespace lum {

class Buffer;
class DepthState;
class DynamicBuffer;
class KernelPipeline;
class PassScope;
class Pipeline;
class RenderDevice;
class RenderTarget;

using ShapeRuns = KindRuns<5>;
// The instances of each shape in turn, in their given order, at most `most` in all; the shape field is rounded.
ShapeRuns sortInstancesByShape(std::span<const OceanInstance> instances, std::vector<OceanInstance>& sorted,
                               std::size_t most);

class OceanPasses {
 public:
  static constexpr const char* kTag = "OceanPasses 1.0";
  static constexpr std::size_t kMostInstances = 48;
  static constexpr std::size_t kMostSplashes = 64;

  // The animals' and the buoy's sampling step grows by this on a device that draws with the processor: a few
  // tens of thousands of triangles for a buoy a few dozen pixels high rather than near two hundred thousand.
  static constexpr float kProcessorStepScale = 1.8f;

  static std::unique_ptr<OceanPasses> create(RenderDevice& device, bool processor = false);
  // The grid a shape is baked on, coarser on the processor.
  static VolumeBakeParams bakeGrid(int shape, bool processor);

  bool ensureTargets(std::uint32_t width, std::uint32_t height);
  std::uint64_t memoryBytes() const;
  bool upload(std::span<const OceanInstance> instances, std::span<const OceanSplashRecord> splashes);
  bool draw(FramePasses& passes, const OceanUniforms& uniforms);

  const std::shared_ptr<RenderTarget>& colourTarget() const { return colourTarget_; }
  const std::shared_ptr<DynamicBuffer>& instanceBuffer() const { return instanceBuffer_; }
  const std::shared_ptr<DynamicBuffer>& splashBuffer() const { return splashBuffer_; }
  // The per-frame buffers that took a copy in the last upload, refused or not: the frame must give each copy
  // back once it completes.
  std::span<const std::shared_ptr<DynamicBuffer>> updatedBuffers() const { return {perFrame_.data(), updated_}; }
  std::uint32_t indexCount(int shape) const { return indexCounts_[shape]; }
  const ShapeRuns& runs() const { return runs_; }
  std::uint32_t splashCount() const { return splashCount_; }

 private:
  explicit OceanPasses(RenderDevice& device) : device_(&device) {}
  bool makeAll();
  std::shared_ptr<Pipeline> makePipeline(std::string_view vertex, std::string_view fragment, bool blend);
  bool bake(int shape, bool processor);
  void drawShapes(PassScope& scope, const OceanUniforms& uniforms);
  void describePass();

  RenderDevice* device_ = nullptr;
  std::shared_ptr<KernelPipeline> sampleKernel_;
  std::shared_ptr<KernelPipeline> normalKernel_;
  std::shared_ptr<Pipeline> skyPipeline_;
  std::shared_ptr<Pipeline> seaPipeline_;
  std::shared_ptr<Pipeline> animalPipeline_;
  std::shared_ptr<Pipeline> splashPipeline_;
  std::shared_ptr<Pipeline> shipPipeline_;
  std::shared_ptr<Pipeline> buoyPipeline_;
  std::shared_ptr<DepthState> solidDepth_;
  std::shared_ptr<DepthState> splashDepth_;
  std::shared_ptr<DepthState> skyDepth_;
  FiveHandles<Buffer> shapeVertices_;
  FiveHandles<Buffer> shapeIndices_;
  std::array<std::uint32_t, 5> indexCounts_{};
  std::array<std::uint64_t, 5> shapeBytes_{};
  std::shared_ptr<DynamicBuffer> instanceBuffer_;
  std::shared_ptr<DynamicBuffer> splashBuffer_;
  std::array<std::shared_ptr<DynamicBuffer>, 2> perFrame_;  // the instance buffer, then the splash buffer
  std::size_t updated_ = 0;
  std::vector<OceanInstance> sorted_;
  ShapeRuns runs_;
  std::uint32_t splashCount_ = 0;
  bool uploaded_ = false;
  std::shared_ptr<RenderTarget> colourTarget_;
  std::shared_ptr<RenderTarget> depthTarget_;
  std::uint32_t targetWidth_ = 0, targetHeight_ = 0;
  PassDescription pass_;
};

}  // namespace lum
