#pragma once
// The render device over Vulkan. It owns the device context and dispatches: buffers, targets, textures and
// pipelines each live in their own file; this class holds what they share.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "render/vulkan/ModuleCache.h"
#include "render/vulkan/PipelineStore.h"
#include "render/vulkan/VulkanDevice.h"

namespace lum::vulkan::detail {

// Derives from both interfaces so one object serves as the device callers use and as the support
// that frames and resource makers call back into.
class VulkanDeviceImpl final : public VulkanDevice, public FrameSupport {
 public:
  // Takes the device state by rvalue unique_ptr, so the caller gives up ownership, and takes the
  // shader folder by value.
  VulkanDeviceImpl(std::unique_ptr<DeviceState>&& state, std::string shaderFolder);
  ~VulkanDeviceImpl() override;
  // Copying is deleted. The members include mutexes and atomics, which cannot be copied anyway,
  // and the device state belongs to one object.
  VulkanDeviceImpl(const VulkanDeviceImpl&) = delete;
  VulkanDeviceImpl& operator=(const VulkanDeviceImpl&) = delete;

  // lum::RenderDevice
  DeviceLimits limits() const override;
  std::string_view name() const override;
  void setWireframe(bool on) override;
  bool wireframe() const override;
  std::shared_ptr<Pipeline> createPipeline(std::string_view vertex, std::string_view fragment, PixelFormat colour,
                                           bool depth, bool blend, bool stencil, bool additive,
                                           std::uint32_t samples) override;
  std::shared_ptr<Pipeline> createTessellationPipeline(std::string_view vertex, std::string_view fragment,
                                                       PixelFormat colour, bool depth, std::uint32_t ceiling,
                                                       bool blend) override;
  std::shared_ptr<Pipeline> createMultiTargetPipeline(std::string_view vertex, std::string_view fragment,
                                                      std::span<const PixelFormat> colours) override;
  std::shared_ptr<Pipeline> createTablePipeline(std::string_view vertex, std::string_view fragment,
                                                PixelFormat colour, std::span<const FunctionTable> tables) override;
  bool hasFunctionTables() const override;
  bool tablesCompiledWhole() const override;
  bool hasFunction(std::string_view name) override;
  std::shared_ptr<Buffer> createBuffer(const void* data, std::size_t length) override;
  std::shared_ptr<DynamicBuffer> createDynamicBuffer(std::size_t length) override;
  std::shared_ptr<DepthState> createDepthState(bool writes, bool compares) override;
  std::shared_ptr<DepthState> createStencilState(std::uint32_t mode) override;
  std::shared_ptr<RenderTarget> createRenderTarget(const TextureDescription& description) override;
  std::shared_ptr<Texture> createTexture(const TextureDescription& description, const void* pixels,
                                         std::size_t rowBytes) override;
  std::shared_ptr<Pipeline> createDescribedPipeline(const PipelineDescription& description) override;
  std::shared_ptr<DepthState> createCompareState(std::uint8_t compare, bool writes) override;
  std::shared_ptr<DepthState> createDepthStencilState(const DepthStencilDescription& description) override;
  std::shared_ptr<KernelPipeline> makeKernel(std::string_view name) override;
  std::shared_ptr<KernelPipeline> makeKernelTable() override;
  std::shared_ptr<Buffer> createStorageBuffer(const void* data, std::size_t length) override;
  bool runNow(std::function<void(FramePasses&)> work) override;
  bool canTraceRays() const override;
  bool hasStencilExport() const override;
  bool filtersFloat32() const override;
  bool kernelsWrite(PixelFormat format) const override;
  std::shared_ptr<RayStructure> makeRayStructure(std::span<const float> points,
                                                 std::span<const std::uint32_t> corners) override;
  std::shared_ptr<TracedScene> makeTracedScene(std::size_t meshes) override;
  const DeviceFacts& facts() const override;
  std::unique_ptr<Frame> newFrame() override;
  bool isLost() const override;
  std::uint64_t memoryFailures() const override;
  std::uint64_t driverFailures() const override;
  const KeptCache& keptCache() const override;
  std::uint64_t pipelineCacheSize() const override;
  std::vector<std::byte> pipelineCacheFile(std::uint64_t listSum) const override;
  void setAskingPlace(std::string place) override;
  std::vector<PipelineRecipe> pipelinesAsked() const override;
  std::uint8_t makeAhead(const PipelineRecipe& recipe) override;
  std::shared_ptr<Texture> uploadMipped(const TextureDescription& description, const void* pixels,
                                        std::size_t rowBytes, unsigned levels) override;
  std::shared_ptr<RenderTarget> createMippedTarget(const TextureDescription& description, unsigned levels) override;

  // lum::vulkan::VulkanDevice
  void attachCompute(ComputeDevice* compute) override;
  ComputeDevice* compute() const override;
  void attachStructures(StructureMaker* structures) override;
  StructureMaker* structures() const override;

  // FrameSupport
  DeviceState& context() override;
  // Paired with returnDescriptorPool; freePools_ below is the list that returned pools may wait
  // in.
  VkDescriptorPool makeDescriptorPool() override;
  void returnDescriptorPool(VkDescriptorPool pool) override;
  // Answers false when no uniform memory could be had, in which case the block is not to be used.
  bool uniformMemory(UniformBlock& block) override;
  PictureRecord* standInView() const override;
  bool formatFeatures(std::uint32_t format) override;
  void returnUniformMemory(const UniformBlock& block) override;

  // The makers behind createRenderTarget and the uploads.
  std::shared_ptr<RenderTarget> makeTarget(const TextureDescription& description, unsigned levels);
  // Declared beside makeTarget but takes no level count.
  std::shared_ptr<RenderTarget> makeVolume(const TextureDescription& description);
  // The shared maker behind createTexture and uploadMipped, which differ only in the level count
  // they pass.
  std::shared_ptr<Texture> upload(const TextureDescription& description, const void* pixels, std::size_t rowBytes,
                                  unsigned levels);
  // The 1 by 1 stand-in picture frames bind where a picture array has nothing; made on first need.
  bool ensureStandIn();
  // The number that labels the next picture (the count after raising it).
  std::uint64_t nextPictureNumber();

  // Torn down last, after every member that made Vulkan objects on it.
  const OwnedDeviceState state;
  // Declared before modules, which is initialised from it; moving this line below modules would
  // hand the cache a string not yet constructed.
  const std::string shaderFolder;

  // Pipeline making: its entry points above are defined in PipelineEntryPoints.cpp.
  ModuleCache modules{shaderFolder};
  // Declared after modules, so it is destroyed before the module cache, and before the device
  // state it was built on.
  PipelineStore pipelines;

 private:
  // Held as a byte in an atomic, so setWireframe and wireframe need no mutex.
  std::atomic<std::uint8_t> wireframeDefault_{0};
  // Starts null; compute() may answer null until attachCompute has been called.
  std::atomic<ComputeDevice*> compute_{nullptr};
  // Starts null like compute_, until attachStructures sets it.
  std::atomic<StructureMaker*> structures_{nullptr};
  // Starts at 0, so by the rule of nextPictureNumber the first picture is numbered 1, the second
  // 2.
  std::atomic<std::uint64_t> picturesMade_{0};
  // Declared beside the two free lists of pools and uniform blocks that are lent out and taken
  // back.
  std::mutex lendMutex_;
  std::vector<VkDescriptorPool> freePools_;
  std::vector<UniformBlock> freeUniformBlocks_;
  std::mutex standInMutex_;
  std::shared_ptr<Texture> standIn_;
  std::atomic<PictureRecord*> standInView_{nullptr};
  std::unordered_map<std::uint32_t, bool> depthCompare_;
};

}  // namespace lum::vulkan::detail
