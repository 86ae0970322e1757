#pragma once
// What the render device hands out for rays: single triangle structures and traced scenes, both over a ray
// scene of their own, the maker of both, and the live views of a scene's frame slot that are bound in its place.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "render/Resources.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/RayScene.h"
#include "render/vulkan/VulkanBuffers.h"

namespace lum::vulkan {

class VulkanDevice;

enum class SceneBufferKind : std::uint8_t { TopLevel = 0, InstanceRecords = 1, MeshRecords = 2 };

// A view of one of a scene's per-slot buffers: every answer reads the slot the scene is on when it is asked.
class SceneBuffer final : public Buffer, public detail::BufferAccess, public detail::SceneStorage {
 public:
  SceneBuffer(std::shared_ptr<VulkanRayScene::State> state, SceneBufferKind kind);

  std::size_t length() const override { return static_cast<std::size_t>(size()); }
  VkBuffer buffer() const override;
  std::uint64_t offset() const override { return 0; }
  std::uint64_t size() const override;
  void* mapped() const override { return nullptr; }
  std::uint64_t deviceAddress() const override { return 0; }
  // The top level when it was built for the frame now using the slot, else null.
  VkAccelerationStructureKHR structure() const override;
  // Not null for the top level alone, which stands for the scene in a binding.
  const void* scene() const override;
  detail::TrackedBuffer* structureStorage() const override;

 private:
  const FrameSlot& slot() const { return state_->frameSlots[state_->currentSlot]; }

  std::shared_ptr<VulkanRayScene::State> state_;
  SceneBufferKind kind_;
};

std::shared_ptr<SceneBuffer> makeSceneBuffer(const std::shared_ptr<VulkanRayScene::State>& state,
                                             SceneBufferKind kind);

// A fixed set of triangles, built once in a frame of its own.
class TriangleStructure final : public RayStructure, public detail::BoundStructure {
 public:
  TriangleStructure(std::unique_ptr<VulkanRayScene> scene, std::uint64_t triangles);

  std::uint64_t triangleCount() const override { return triangles_; }
  std::uint64_t structureBytes() const override { return scene_->state()->structureBytes; }
  std::shared_ptr<Buffer> bound() const override { return topLevel_; }

 private:
  std::unique_ptr<VulkanRayScene> scene_;
  std::shared_ptr<SceneBuffer> topLevel_;
  std::uint64_t triangles_;
};

// A scene an effect moves, deforms and places every frame, begun and built by the frame passes. A frame that
// began it holds it until the frame completes, so the passes may end it after the effect let it go.
class DoorTracedScene final : public TracedScene,
                              public detail::DoorScene,
                              public std::enable_shared_from_this<DoorTracedScene> {
 public:
  DoorTracedScene(std::shared_ptr<VulkanRayScene> scene, detail::DeviceState& device);

  int addMesh(std::span<const RayVertex> vertices, std::span<const std::uint32_t> corners, RayMeshKind kind,
              std::string name) override;
  std::shared_ptr<Buffer> deformVertices(unsigned mesh) override;
  std::shared_ptr<Buffer> deformLastShape(unsigned mesh) override;
  bool updateMesh(unsigned mesh, std::span<const RayVertex> vertices) override;
  bool placeInstances(std::span<const TracedInstance> instances) override;
  std::uint64_t triangleCount() const override { return scene_->state()->triangleCount; }
  std::uint64_t structureBytes() const override { return scene_->state()->structureBytes; }
  // The frame slot of the frame being made, or last made.
  unsigned currentSlot() const { return static_cast<unsigned>(scene_->state()->currentSlot); }

  bool doorBegin(Frame& frame) override;
  bool build(Frame& frame) override;
  void doorEnd() override;
  std::array<std::shared_ptr<Buffer>, 3> binding() override;

 private:
  // The mesh's buffer of this frame when it is a deformed mesh inside a traced frame, else empty.
  std::shared_ptr<Buffer> deformed(unsigned mesh, bool lastShape) const;

  std::shared_ptr<VulkanRayScene> scene_;
  detail::DeviceState& device_;
  // Views that read the slot in use whenever they are asked, so one set serves every frame's binding.
  std::array<std::shared_ptr<Buffer>, 3> binding_;
  bool pendingBuild_ = false;
};

class StructureMakerImpl final : public StructureMaker {
 public:
  explicit StructureMakerImpl(VulkanDevice& device) : device_(device) {}

  std::shared_ptr<RayStructure> make(std::span<const float> points, std::span<const std::uint32_t> corners) override;
  std::shared_ptr<TracedScene> makeScene(std::size_t instanceCapacity) override;

 private:
  VulkanDevice& device_;
  std::atomic<std::uint64_t> structureCount_{0};
};

// The program's start-up attaches it to the device (VulkanDevice::attachStructures). Never fails.
std::unique_ptr<StructureMaker> makeStructureMaker(VulkanDevice& device);

}  // namespace lum::vulkan
