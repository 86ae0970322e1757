#pragma once
// The scope every kernel pass is recorded through: set the kernel, bind buffers, small byte blocks, pictures and
// their levels, a ray structure or a traced scene, and dispatch. Indices are binding indices of the kernel's
// resources. On Vulkan a kernel's group is fixed in its shader: a dispatch by groups must name that group
// (the kernel's threadExecutionWidth by maxThreadsPerGroup / threadExecutionWidth by 1 meets it).
#include <cstdint>
#include <memory>

#include "render/Geometry.h"
#include "render/Resources.h"

namespace lum {

class KernelScope {
 public:
  virtual ~KernelScope() = default;

  virtual void setPipeline(const std::shared_ptr<KernelPipeline>& kernel) = 0;
  virtual void setBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) = 0;
  virtual void setBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint32_t index) = 0;
  // One to 4,096 bytes, copied at once.
  virtual void setBytes(const void* bytes, std::uint64_t length, std::uint32_t index) = 0;
  virtual void setTexture(const TextureReadView& view, std::uint32_t index) = 0;
  virtual void setWritableTexture(RenderTarget& target, std::uint32_t index) = 0;
  virtual void setTextureLevel(const RenderTarget& target, std::uint32_t level, std::uint32_t index) = 0;
  virtual void setWritableTextureLevel(RenderTarget& target, std::uint32_t level, std::uint32_t index) = 0;
  // At least `threads` in each direction, in whole groups of the kernel's own size; `group` is not used.
  virtual void dispatchThreads(GridSize threads, GridSize group) = 0;
  virtual void dispatchThreadgroups(GridSize groups, GridSize group) = 0;
  // Three unsigned 32-bit group counts at `offset` (a multiple of 4) of a buffer a kernel wrote.
  virtual void dispatchThreadgroupsIndirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset,
                                            GridSize group) = 0;
  // A kernel's group memory is fixed in its shader on Vulkan, so this does nothing.
  virtual void setGroupMemoryLength(std::uint64_t length, std::uint32_t index) = 0;
  virtual void setRayStructure(const std::shared_ptr<RayStructure>& structure, std::uint32_t index) = 0;
  // The scene's three buffers at three indices; the scene is begun and built in the frame before the pass.
  virtual void setTracedScene(const std::shared_ptr<TracedScene>& scene, std::uint32_t first, std::uint32_t second,
                              std::uint32_t third) = 0;
};

}  // namespace lum
