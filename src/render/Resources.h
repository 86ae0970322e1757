#pragma once
// The objects the render device makes for the places: buffers, pictures and their views, depth states,
// pipelines, kernels and ray scenes. All are shared by pointer; a frame keeps what it uses alive until it
// completes.
#include <array>
#include <cstddef>
#include <cstdint>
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
};

// A ray-query scene of meshes.
class TracedScene {
 public:
  virtual ~TracedScene() = default;
};

}  // namespace lum
