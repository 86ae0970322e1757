#pragma once
// The render interface's device: the one object through which every place makes GPU objects and asks what the
// graphics can do. Refusals are reported once by the device and answered with an empty pointer or false.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/Resources.h"

namespace lum {

class FramePasses;
struct FunctionTable;
struct PipelineDescription;
struct PipelineRecipe;

namespace vulkan {
class Frame;
struct DeviceFacts;
namespace detail {
struct KeptCache;
}
}  // namespace vulkan

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;

  virtual DeviceLimits limits() const = 0;
  virtual std::string_view name() const = 0;
  virtual void setWireframe(bool on) = 0;
  virtual bool wireframe() const = 0;

  virtual std::shared_ptr<Pipeline> createPipeline(std::string_view vertex, std::string_view fragment,
                                                   PixelFormat colour, bool depth, bool blend, bool stencil,
                                                   bool additive, std::uint32_t samples) = 0;
  virtual std::shared_ptr<Pipeline> createTessellationPipeline(std::string_view vertex, std::string_view fragment,
                                                               PixelFormat colour, bool depth,
                                                               std::uint32_t ceiling, bool blend) = 0;
  virtual std::shared_ptr<Pipeline> createMultiTargetPipeline(std::string_view vertex, std::string_view fragment,
                                                              std::span<const PixelFormat> colours) = 0;
  // Always refused here: draws on this device take no tables of functions.
  virtual std::shared_ptr<Pipeline> createTablePipeline(std::string_view vertex, std::string_view fragment,
                                                        PixelFormat colour,
                                                        std::span<const FunctionTable> tables) = 0;
  virtual bool hasFunctionTables() const = 0;
  virtual bool tablesCompiledWhole() const = 0;
  virtual bool hasFunction(std::string_view name) = 0;

  // A buffer filled once from `data` and never written again.
  virtual std::shared_ptr<Buffer> createBuffer(const void* data, std::size_t length) = 0;
  // A buffer the processor rewrites every frame.
  virtual std::shared_ptr<DynamicBuffer> createDynamicBuffer(std::size_t length) = 0;
  virtual std::shared_ptr<DepthState> createDepthState(bool writes, bool compares) = 0;
  // 0 no stencil, 1 mark where drawn, 2 draw where the mark differs.
  virtual std::shared_ptr<DepthState> createStencilState(std::uint32_t mode) = 0;
  virtual std::shared_ptr<RenderTarget> createRenderTarget(const TextureDescription& description) = 0;
  virtual std::shared_ptr<Texture> createTexture(const TextureDescription& description, const void* pixels,
                                                 std::size_t rowBytes) = 0;
  virtual std::shared_ptr<Pipeline> createDescribedPipeline(const PipelineDescription& description) = 0;
  virtual std::shared_ptr<DepthState> createCompareState(std::uint8_t compare, bool writes) = 0;
  virtual std::shared_ptr<DepthState> createDepthStencilState(const DepthStencilDescription& description) = 0;
  virtual std::shared_ptr<KernelPipeline> makeKernel(std::string_view name) = 0;
  // Always empty on this device.
  virtual std::shared_ptr<KernelPipeline> makeKernelTable() = 0;
  // A buffer the graphics write, made by the attached kernels; zeroed when `data` is null.
  virtual std::shared_ptr<Buffer> createStorageBuffer(const void* data, std::size_t length) = 0;
  // Records GPU work into a frame of its own, submits it and waits; true when it completed.
  virtual bool runNow(std::function<void(FramePasses&)> work) = 0;
  virtual bool canTraceRays() const = 0;
  virtual bool hasStencilExport() const = 0;
  virtual bool filtersFloat32() const = 0;
  // Whether kernels may write pictures of that format here (some graphics lack the storage features of the
  // smaller float formats).
  virtual bool kernelsWrite(PixelFormat format) const = 0;
  virtual std::shared_ptr<RayStructure> makeRayStructure(std::span<const float> points,
                                                         std::span<const std::uint32_t> corners) = 0;
  virtual std::shared_ptr<TracedScene> makeTracedScene(std::size_t meshes) = 0;
  virtual const vulkan::DeviceFacts& facts() const = 0;
  virtual std::unique_ptr<vulkan::Frame> newFrame() = 0;
  virtual bool isLost() const = 0;
  virtual std::uint64_t memoryFailures() const = 0;
  virtual std::uint64_t driverFailures() const = 0;

  // The pipeline cache kept between runs.
  virtual const vulkan::detail::KeptCache& keptCache() const = 0;
  virtual std::uint64_t pipelineCacheSize() const = 0;
  virtual std::vector<std::byte> pipelineCacheFile(std::uint64_t listSum) const = 0;

  // The pipelines and kernels asked this run, recorded under the place that asked.
  virtual void setAskingPlace(std::string place) = 0;
  virtual std::vector<PipelineRecipe> pipelinesAsked() const = 0;
  // 0 made, 1 a shader function it names is not in this build, 2 refused.
  virtual std::uint8_t makeAhead(const PipelineRecipe& recipe) = 0;

  // A picture whose further levels the graphics make from the first; `levels` kWholeChain for all of them.
  virtual std::shared_ptr<Texture> uploadMipped(const TextureDescription& description, const void* pixels,
                                                std::size_t rowBytes, unsigned levels) = 0;
  virtual std::shared_ptr<RenderTarget> createMippedTarget(const TextureDescription& description,
                                                           unsigned levels) = 0;
};

}  // namespace lum
