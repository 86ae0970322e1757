#pragma once
// The kernels' side of the device, as the render device reaches it once the program's start-up has attached
// one: kernel pipelines, buffers the graphics write and pictures kernels write. The render device forwards to
// it and answers empty without one.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "render/Resources.h"

namespace lum::vulkan {

class ComputePipeline;

class ComputeDevice {
 public:
  virtual ~ComputeDevice() = default;
  // Made at once on the calling thread, or the result of another thread's make of the same kernel.
  virtual std::shared_ptr<ComputePipeline> makeKernelPipeline(std::string_view name) = 0;
  virtual std::shared_ptr<Buffer> createStorageBuffer(const void* data, std::size_t length) = 0;
  virtual std::shared_ptr<RenderTarget> createStorageTarget(const TextureDescription& description) = 0;
  virtual std::shared_ptr<RenderTarget> createMippedStorageTarget(const TextureDescription& description,
                                                                  unsigned levels) = 0;
};

// Makes the structures rays meet and the scenes they are traced through.
class StructureMaker {
 public:
  virtual ~StructureMaker() = default;
  virtual std::shared_ptr<RayStructure> make(std::span<const float> points,
                                             std::span<const std::uint32_t> corners) = 0;
  virtual std::shared_ptr<TracedScene> makeScene(std::size_t meshes) = 0;
};

}  // namespace lum::vulkan
