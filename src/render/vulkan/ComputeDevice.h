#pragma once
// The kernels' side of the device, as the render device reaches it once the program's start-up has attached
// one: kernel pipelines, buffers the graphics write and pictures kernels write. The render device forwards to
// it and answers empty without one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/Geometry.h"
#include "render/Resources.h"

namespace lum {
class RenderDevice;
}

namespace lum::vulkan {

class Frame;

// The graphics' kernel limits, and whether kernels may use subgroup ("SIMD-group") operations.
struct ComputeFacts {
  std::array<std::uint32_t, 3> maxGroupSize{};
  std::uint32_t maxGroupThreads = 0;
  std::array<std::uint32_t, 3> maxGroupCount{};
  std::uint32_t maxSharedBytes = 0;
  std::uint32_t subgroupSize = 0;
  bool subgroupsInKernels = false;
  // One bit per operation class: basic, vote, arithmetic, ballot, shuffle, relative shuffle, clustered, quad.
  std::uint32_t subgroupOperations = 0;
  // Empty when kernels may use subgroup operations, else why not; it ends every refusal of such a kernel.
  std::string subgroupVerdict;
};

// A made kernel; its group is fixed by its module.
class ComputePipeline {
 public:
  virtual ~ComputePipeline() = default;
  virtual const std::string& name() const = 0;
  virtual GridSize groupSize() const = 0;
};

// What a kernel pass declares it writes and reads.
struct ComputePassDescription {
  std::string label;
  std::vector<Buffer*> buffersWritten;
  std::vector<RenderTarget*> targetsWritten;
  std::vector<RenderTarget*> reads;
};

// One kernel pass as it is recorded into its frame; each call it cannot make is refused with its own message.
class ComputeScope {
 public:
  virtual ~ComputeScope() = default;
  // An empty pipeline: the pass's dispatches are not made.
  virtual void setPipeline(const std::shared_ptr<ComputePipeline>& pipeline) = 0;
  virtual void setBuffer(const std::shared_ptr<Buffer>& buffer, std::uint32_t index) = 0;
  virtual void setBufferAt(const std::shared_ptr<Buffer>& buffer, std::uint64_t offset, std::uint32_t index) = 0;
  virtual void setBytes(const void* bytes, std::uint64_t length, std::uint32_t index) = 0;
  virtual void setTexture(const TextureReadView& view, std::uint32_t index) = 0;
  virtual void setWritableTexture(RenderTarget& target, std::uint32_t index) = 0;
  virtual void setTextureLevel(const RenderTarget& target, std::uint32_t level, std::uint32_t index) = 0;
  virtual void setWritableTextureLevel(RenderTarget& target, std::uint32_t level, std::uint32_t index) = 0;
  virtual void dispatchThreads(GridSize threads) = 0;
  virtual void dispatchThreadgroups(GridSize groups) = 0;
  virtual void dispatchThreadgroupsIndirect(const std::shared_ptr<Buffer>& arguments, std::uint64_t offset) = 0;
};

class ComputeDevice {
 public:
  virtual ~ComputeDevice() = default;
  // A compute device that knows no graphics (a stand-in) has no limits to tell.
  virtual const ComputeFacts& facts() const {
    static const ComputeFacts none;
    return none;
  }
  // The kernel still held from an earlier request, else the result of another thread's make of it, else made at
  // once on the calling thread.
  virtual std::shared_ptr<ComputePipeline> makeKernelPipeline(std::string_view name) = 0;
  virtual std::shared_ptr<Buffer> createStorageBuffer(const void* data, std::size_t length) = 0;
  virtual std::shared_ptr<RenderTarget> createStorageTarget(const TextureDescription& description) = 0;
  virtual std::shared_ptr<RenderTarget> createMippedStorageTarget(const TextureDescription& description,
                                                                  unsigned levels) = 0;
  // Adds one step to the frame that, at submission, runs `pass` on the pass's own scope.
  virtual void addPass(Frame& frame, ComputePassDescription description,
                       std::function<void(ComputeScope&)> pass) = 0;
};

// The compute device of a render device made by this backend; empty, with `whyNot` set, for any other. Kernels
// are read from <shaderFolder>/<function>.spv.
std::unique_ptr<ComputeDevice> makeComputeDevice(RenderDevice& device, std::string shaderFolder,
                                                 std::string& whyNot);

// The group counts of a dispatch by threads; `reason` says why not when `ok` is false.
struct GridGroups {
  bool ok = false;
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint32_t z = 0;
  std::string reason;
};
GridGroups groupsForGrid(GridSize threads, GridSize group, const std::array<std::uint32_t, 3>& most);

// Makes the structures rays meet and the scenes they are traced through.
class StructureMaker {
 public:
  virtual ~StructureMaker() = default;
  virtual std::shared_ptr<RayStructure> make(std::span<const float> points,
                                             std::span<const std::uint32_t> corners) = 0;
  virtual std::shared_ptr<TracedScene> makeScene(std::size_t meshes) = 0;
};

namespace detail {

class TrackedBuffer;

// Empty when kernels of these graphics may use subgroup operations, else the reason they may not.
std::string checkSubgroups(std::uint32_t subgroupSize, bool subgroupsInKernels);

// A buffer that stands for a ray-traced scene also answers the storage its top level lives in, so that a
// kernel that traces it is ordered after the build that wrote it.
class SceneStorage {
 public:
  virtual ~SceneStorage() = default;
  virtual TrackedBuffer* structureStorage() const = 0;
};

// The side of a ray structure that kernels and fragments bind: the buffer bound in its place.
class BoundStructure {
 public:
  virtual ~BoundStructure() = default;
  virtual std::shared_ptr<Buffer> bound() const = 0;
};

// The frame passes' side of a traced scene.
class DoorScene {
 public:
  virtual ~DoorScene() = default;
  // True when the scene took one of its frame slots for this frame.
  virtual bool doorBegin(Frame& frame) = 0;
  // Adds the build of the scene's top level to the frame.
  virtual bool build(Frame& frame) = 0;
  // The end of the frame's passes: the scene is no longer begun nor waiting for its build.
  virtual void doorEnd() = 0;
  // The scene's three buffers, in a fixed order, as views that show its state whenever they are used.
  virtual std::array<std::shared_ptr<Buffer>, 3> binding() = 0;
};

}  // namespace detail
}  // namespace lum::vulkan
