#pragma once
// The objects the render device makes for the places: buffers, pictures and their views, depth states,
// pipelines, kernels and ray scenes. All are shared by pointer; a frame keeps what it uses alive until it
// completes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "render/TextureDescription.h"

namespace lum {

class Buffer {
 public:
  virtual ~Buffer() = default;
  virtual std::size_t length() const = 0;
};

// A buffer the processor rewrites every frame. It keeps three copies whatever the number of frames in flight:
// each update writes the next one, and each completed frame that used an update gives one back.
class DynamicBuffer : public Buffer {
 public:
  // False when nothing was taken: no bytes, more bytes than the buffer holds (reported), or no copy free.
  virtual bool update(const void* bytes, std::size_t count) = 0;
  // Gives back the copy of one earlier successful update, once the frame that read it has completed.
  virtual void frameCompleted() = 0;
  virtual std::size_t capacity() const = 0;
};

class TextureReadView {
 public:
  virtual ~TextureReadView() = default;
  virtual const TextureDescription& description() const = 0;
};

class TextureTargetView {
 public:
  virtual ~TextureTargetView() = default;
  virtual const TextureDescription& description() const = 0;
};

// A picture that passes draw into or kernels write.
class RenderTarget {
 public:
  virtual ~RenderTarget() = default;
  virtual const TextureDescription& description() const = 0;
  virtual const TextureReadView& readView() const = 0;
  virtual const TextureTargetView& targetView() const = 0;
};

// A picture uploaded from the processor, only ever read.
class Texture {
 public:
  virtual ~Texture() = default;
  virtual const TextureDescription& description() const = 0;
  virtual const TextureReadView& readView() const = 0;
};

// Depth compare, depth write and stencil settings, made by the device and immutable afterwards.
class DepthState {
 public:
  virtual ~DepthState() = default;
};

// Compare functions and stencil operations are numbered as Vulkan numbers them.
struct DepthStencilDescription {
  std::uint8_t depthCompare = 7;
  std::uint8_t depthWrite = 0;
  std::uint8_t stencilCompare = 7;
  std::uint8_t stencilFailOperation = 0;
  std::uint8_t depthFailOperation = 0;
  std::uint8_t passOperation = 0;
  std::uint8_t stencilReadMask = 255;
  std::uint8_t stencilWriteMask = 255;
};

struct DeviceLimits {
  std::uint32_t largestPictureSide = 0;
  // Three ability flags that no device of this program sets.
  std::array<std::uint8_t, 3> abilities{};
};

// A graphics pipeline made from two shader functions.
class Pipeline {
 public:
  virtual ~Pipeline() = default;
};

// A compute kernel; its group size is fixed by its shader.
class KernelPipeline {
 public:
  virtual ~KernelPipeline() = default;
  virtual const std::string& name() const = 0;
  // The x count of the kernel's group.
  virtual std::uint32_t threadExecutionWidth() const = 0;
  // The threads of one group.
  virtual std::uint32_t maxThreadsPerGroup() const = 0;
};

// A single triangle structure that rays meet.
class RayStructure {
 public:
  virtual ~RayStructure() = default;
  virtual std::uint64_t triangleCount() const { return 0; }
  // Bytes of acceleration structures held for it on the graphics.
  virtual std::uint64_t structureBytes() const { return 0; }
};

// The vertex of every ray-traced mesh: the structures are built from its position; the rest is the shaders'.
struct RayVertex {
  std::array<float, 3> position{};
  std::array<float, 3> normal{};
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(RayVertex) == 32);

// Still meshes are built once; moving ones are rewritten by the processor each frame; deformed ones by a kernel.
enum class RayMeshKind : std::uint8_t { Still = 0, Moving = 1, Deformed = 2 };

}  // namespace lum

namespace lum::vulkan {

// One instance of a mesh placed in a traced scene for one frame. Transforms are three rows of x, y, z and
// translation; the mask is 8 bits wide on Vulkan.
struct TracedInstance {
  std::uint32_t meshIndex = 0;
  std::uint32_t user0 = 0;
  std::uint32_t user1 = 0;
  std::uint32_t instanceMask = 255;
  std::array<float, 12> worldTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::array<float, 12> lastTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
};

}  // namespace lum::vulkan

namespace lum {

// A ray-query scene of meshes, added at setup, moved, deformed and placed every frame. A scene of another
// backend answers nothing.
class TracedScene {
 public:
  virtual ~TracedScene() = default;
  // The mesh's index, or -1.
  virtual int addMesh(std::span<const RayVertex>, std::span<const std::uint32_t>, RayMeshKind, std::string) {
    return -1;
  }
  // This frame's buffers of a deformed mesh, between beginTracedScene and buildTracedScene; else empty.
  virtual std::shared_ptr<Buffer> deformVertices(unsigned) { return nullptr; }
  virtual std::shared_ptr<Buffer> deformLastShape(unsigned) { return nullptr; }
  virtual bool updateMesh(unsigned, std::span<const RayVertex>) { return false; }
  virtual bool placeInstances(std::span<const vulkan::TracedInstance>) { return false; }
  virtual std::uint64_t triangleCount() const { return 0; }
  virtual std::uint64_t structureBytes() const { return 0; }
};

}  // namespace lum
