#pragma once
// The Vulkan side of every scene rays are traced through with ray queries: triangle meshes, each with its own
// bottom-level acceleration structures, and per frame a top level over the instances an effect placed. Its state
// is shared, so that frames still in flight keep its GPU objects after the owner lets the scene go.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "render/RenderDevice.h"
#include "render/Resources.h"
#include "render/vulkan/SceneBuffers.h"

namespace lum::vulkan {

class Frame;

inline constexpr unsigned kRaySceneSlots = 3;

// One acceleration structure and the buffer that stores it.
struct BuiltStructure {
  RayBuffer storageBuffer;
  VkAccelerationStructureKHR structureHandle = VK_NULL_HANDLE;
  std::uint64_t structureAddress = 0;
  std::unique_ptr<TrackedStorage> trackedStorage;
};

// What one frame in flight writes into a scene; there are three, used in turn.
struct FrameSlot {
  BuiltStructure topLevel;
  // Vulkan's instance records, the input of the top-level build.
  RayBuffer instanceBuffer;
  // The records shaders read per instance and per mesh.
  detail::DeviceBuffer instanceRecords;
  detail::DeviceBuffer meshRecords;
  std::uint64_t meshRecordCapacity = 0;
  RayBuffer scratchBuffer;
  std::unique_ptr<TrackedStorage> scratchTracked;
  bool builtThisFrame = false;
};

class VulkanRayScene {
 public:
  struct State;

  // Empty with `why` set when the scene cannot be made; prints nothing.
  static std::unique_ptr<VulkanRayScene> make(RenderDevice& device, std::uint64_t capacity, std::string& why);

  // The mesh's index, or -1 (refusals reported by the device). Only outside a frame.
  int addMesh(std::span<const RayVertex> vertices, std::span<const std::uint32_t> indices, RayMeshKind kind,
              std::string name);

  // Takes the next frame slot, waiting a bounded time for one that frames in flight still hold.
  bool acquireFrame();
  // Ends a begun frame that builds nothing, giving its slot back at once.
  void endFrame();
  // Replaces this frame's instances.
  bool placeInstances(std::span<const TracedInstance> instances);
  // Adds the frame step that refits the moving meshes and builds the top level; the slot stays taken until the
  // frame's completion gives it back.
  bool encodeBuild(Frame& frame);

  const std::shared_ptr<State>& state() const { return state_; }

  explicit VulkanRayScene(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

struct VulkanRayScene::State {
  struct Mesh {
    std::string meshName;
    RayMeshKind meshKind = RayMeshKind::Still;
    std::uint32_t vertexCount = 0;
    std::uint32_t triangleCount = 0;
    RayBuffer indexBuffer;
    std::array<RayBuffer, kRaySceneSlots> vertexCopies;
    std::array<RayBuffer, kRaySceneSlots> lastShapeCopies;
    std::array<std::shared_ptr<DeformBuffer>, kRaySceneSlots> deformedVertices;
    std::array<std::shared_ptr<DeformBuffer>, kRaySceneSlots> deformedLastShapes;
    std::array<BuiltStructure, kRaySceneSlots> bottomLevels;
    std::uint64_t updateScratchBytes = 0;
    std::vector<RayVertex> shapeCopy;
    bool updatedThisFrame = false;
  };

  explicit State(detail::DeviceState& device);
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Memory kind 0 is device-local, 1 host-visible and coherent (mapped for the buffer's life).
  bool makeRayBuffer(std::uint64_t bytes, VkBufferUsageFlags usage, int memoryKind, RayBuffer& record,
                     const std::string& name);
  void destroyRayBuffer(RayBuffer& record);
  bool makeStructure(std::uint64_t bytes, VkAccelerationStructureTypeKHR type, BuiltStructure& structure,
                     const std::string& name);
  void destroyStructure(BuiltStructure& structure);
  bool reserveMeshRecords(FrameSlot& slot, unsigned index);
  bool reserveScratch();
  std::shared_ptr<DeformBuffer> makeDeformBuffer(std::span<const RayVertex> vertices, const std::string& name);
  bool buildBottom(Mesh& mesh);
  void dropStructures(Mesh& mesh);

  // Scratch offsets inside a buffer are multiples of this.
  std::uint64_t scratchAlignment() const;
  // The triangles of one copy of a mesh, as the builds read them.
  VkAccelerationStructureGeometryKHR meshGeometry(const Mesh& mesh, unsigned copy) const;
  static unsigned copiesOf(RayMeshKind kind) { return kind == RayMeshKind::Still ? 1 : kRaySceneSlots; }

  detail::DeviceState* deviceState = nullptr;
  PFN_vkCreateAccelerationStructureKHR createStructureFn = nullptr;
  PFN_vkDestroyAccelerationStructureKHR destroyStructureFn = nullptr;
  PFN_vkGetAccelerationStructureBuildSizesKHR buildSizesFn = nullptr;
  PFN_vkCmdBuildAccelerationStructuresKHR cmdBuildFn = nullptr;
  PFN_vkGetAccelerationStructureDeviceAddressKHR structureAddressFn = nullptr;
  PFN_vkGetBufferDeviceAddress bufferAddressFn = nullptr;
  std::uint64_t instanceCapacity = 0;
  std::uint64_t topScratchBytes = 0;
  std::vector<Mesh> meshList;
  std::array<FrameSlot, kRaySceneSlots> frameSlots;
  std::uint64_t currentSlot = kRaySceneSlots - 1;
  std::uint64_t placedCount = 0;
  std::uint64_t triangleCount = 0;
  std::uint64_t structureBytes = 0;
  std::counting_semaphore<kRaySceneSlots> freeSlots{kRaySceneSlots};
  std::atomic<bool> inFrame{false};
  // A growth of the scratch failed part-way: the slots' scratch cannot be trusted, and nothing is built again.
  bool unusable = false;
};

// The value taken up to the next multiple of `step`.
inline std::uint64_t roundUpTo(std::uint64_t value, std::uint64_t step) { return (value + step - 1) / step * step; }

// Gives one frame slot back; the completion of a frame that began the scene calls it.
void releaseSlot(VulkanRayScene::State& state);

// The longest a frame waits for a slot of its scene before it is skipped.
inline constexpr unsigned kLongestSlotWaitMilliseconds = 2000;

}  // namespace lum::vulkan
