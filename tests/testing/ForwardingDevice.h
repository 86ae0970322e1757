/*
 * A RenderDevice wrapper that passes every call to a device it does not own. The one exception is
 * hasStencilExport, which answers from the public stencilExport field. That field starts as the
 * inner device's own answer, and a test may change it afterwards. Everything else (pipelines,
 * buffers, textures, frames, caches and failure counts) comes from the inner device unchanged, so
 * the wrapper adds no state beyond that one flag.
 */
#pragma once
// A render device that hands every call to a real one, for tests that need the graphics to answer one question
// otherwise: here, whether a fragment function may write its own stencil value, so that the way taken without it
// can be drawn on graphics that have it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "render/PipelineDescription.h"
#include "render/RenderDevice.h"
#include "render/vulkan/Frame.h"

namespace lum::testing {

// Final, so no test can further override what the wrapper passes through.
class ForwardingDevice final : public RenderDevice {
 public:
  // inner_ is declared before stencilExport, so the reference is bound first. Until a test changes
  // the flag, the wrapper answers exactly like the inner device.
  explicit ForwardingDevice(RenderDevice& inner) : inner_(inner), stencilExport(inner.hasStencilExport()) {}

  DeviceLimits limits() const override { return inner_.limits(); }
  // The view refers to whatever inner_ returned and lives as long as inner_ keeps that text.
  std::string_view name() const override { return inner_.name(); }
  void setWireframe(bool on) override { inner_.setWireframe(on); }
  bool wireframe() const override { return inner_.wireframe(); }
  // All eight settings go through in the same order. The stencil argument is passed as given,
  // whatever stencilExport currently says.
  std::shared_ptr<Pipeline> createPipeline(std::string_view vertex, std::string_view fragment, PixelFormat colour,
                                           bool depth, bool blend, bool stencil, bool additive,
                                           std::uint32_t samples) override {
    return inner_.createPipeline(vertex, fragment, colour, depth, blend, stencil, additive, samples);
  }
  std::shared_ptr<Pipeline> createTessellationPipeline(std::string_view vertex, std::string_view fragment,
                                                       PixelFormat colour, bool depth, std::uint32_t ceiling,
                                                       bool blend) override {
    return inner_.createTessellationPipeline(vertex, fragment, colour, depth, ceiling, blend);
  }
  std::shared_ptr<Pipeline> createMultiTargetPipeline(std::string_view vertex, std::string_view fragment,
                                                      std::span<const PixelFormat> colours) override {
    return inner_.createMultiTargetPipeline(vertex, fragment, colours);
  }
  // The function tables are passed as the caller's span, without copying.
  std::shared_ptr<Pipeline> createTablePipeline(std::string_view vertex, std::string_view fragment, PixelFormat colour,
                                                std::span<const FunctionTable> tables) override {
    return inner_.createTablePipeline(vertex, fragment, colour, tables);
  }
  bool hasFunctionTables() const override { return inner_.hasFunctionTables(); }
  bool tablesCompiledWhole() const override { return inner_.tablesCompiledWhole(); }
  bool hasFunction(std::string_view name) override { return inner_.hasFunction(name); }
  std::shared_ptr<Buffer> createBuffer(const void* data, std::size_t length) override {
    return inner_.createBuffer(data, length);
  }
  std::shared_ptr<DynamicBuffer> createDynamicBuffer(std::size_t length) override {
    return inner_.createDynamicBuffer(length);
  }
  std::shared_ptr<DepthState> createDepthState(bool writes, bool compares) override {
    return inner_.createDepthState(writes, compares);
  }
  std::shared_ptr<DepthState> createStencilState(std::uint32_t mode) override {
    return inner_.createStencilState(mode);
  }
  std::shared_ptr<RenderTarget> createRenderTarget(const TextureDescription& description) override {
    return inner_.createRenderTarget(description);
  }
  std::shared_ptr<Texture> createTexture(const TextureDescription& description, const void* pixels,
                                         std::size_t rowBytes) override {
    return inner_.createTexture(description, pixels, rowBytes);
  }
  std::shared_ptr<Pipeline> createDescribedPipeline(const PipelineDescription& description) override {
    return inner_.createDescribedPipeline(description);
  }
  std::shared_ptr<DepthState> createCompareState(std::uint8_t compare, bool writes) override {
    return inner_.createCompareState(compare, writes);
  }
  std::shared_ptr<DepthState> createDepthStencilState(const DepthStencilDescription& description) override {
    return inner_.createDepthStencilState(description);
  }
  // Kernels are built by the inner device, so they reflect its own abilities.
  std::shared_ptr<KernelPipeline> makeKernel(std::string_view name) override { return inner_.makeKernel(name); }
  std::shared_ptr<KernelPipeline> makeKernelTable() override { return inner_.makeKernelTable(); }
  std::shared_ptr<Buffer> createStorageBuffer(const void* data, std::size_t length) override {
    return inner_.createStorageBuffer(data, length);
  }
  // The work is moved into the inner device, which runs it and answers whether it ran.
  bool runNow(std::function<void(FramePasses&)> work) override { return inner_.runNow(std::move(work)); }
  bool canTraceRays() const override { return inner_.canTraceRays(); }
  // The only answer not taken from inner_. Setting the flag to false makes callers that ask this
  // wrapper take the way without stencil export, even on graphics that have it. Setting it to true
  // does not give the inner device that ability.
  bool hasStencilExport() const override { return stencilExport; }
  bool filtersFloat32() const override { return inner_.filtersFloat32(); }
  bool kernelsWrite(PixelFormat format) const override { return inner_.kernelsWrite(format); }
  std::shared_ptr<RayStructure> makeRayStructure(std::span<const float> points,
                                                 std::span<const std::uint32_t> corners) override {
    return inner_.makeRayStructure(points, corners);
  }
  std::shared_ptr<TracedScene> makeTracedScene(std::size_t meshes) override { return inner_.makeTracedScene(meshes); }
  // Returns the inner device's own facts by reference, valid as long as inner_ is.
  const vulkan::DeviceFacts& facts() const override { return inner_.facts(); }
  // Frames come straight from the inner device.
  std::unique_ptr<vulkan::Frame> newFrame() override { return inner_.newFrame(); }
  bool isLost() const override { return inner_.isLost(); }
  std::uint64_t memoryFailures() const override { return inner_.memoryFailures(); }
  std::uint64_t driverFailures() const override { return inner_.driverFailures(); }
  // Returns the inner device's own cache by reference.
  const vulkan::detail::KeptCache& keptCache() const override { return inner_.keptCache(); }
  std::uint64_t pipelineCacheSize() const override { return inner_.pipelineCacheSize(); }
  // The list sum is passed on unchanged.
  std::vector<std::byte> pipelineCacheFile(std::uint64_t listSum) const override {
    return inner_.pipelineCacheFile(listSum);
  }
  // The place is moved on, so the inner device records what pipelines are asked for there, and
  // pipelinesAsked reads that record back.
  void setAskingPlace(std::string place) override { inner_.setAskingPlace(std::move(place)); }
  std::vector<PipelineRecipe> pipelinesAsked() const override { return inner_.pipelinesAsked(); }
  // Passes on whatever code the inner device returns for a pipeline made ahead.
  std::uint8_t makeAhead(const PipelineRecipe& recipe) override { return inner_.makeAhead(recipe); }
  std::shared_ptr<Texture> uploadMipped(const TextureDescription& description, const void* pixels, std::size_t rowBytes,
                                        unsigned levels) override {
    return inner_.uploadMipped(description, pixels, rowBytes, levels);
  }
  std::shared_ptr<RenderTarget> createMippedTarget(const TextureDescription& description, unsigned levels) override {
    return inner_.createMippedTarget(description, levels);
  }

 private:
  // A reference, not ownership: the inner device must outlive the wrapper. A reference member also
  // leaves the class without copy assignment.
  RenderDevice& inner_;

 public:
  // Public so a test can set it after construction, before the code under test asks.
  bool stencilExport;
};

}  // namespace lum::testing
