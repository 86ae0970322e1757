#pragma once
// The per-frame top level of a ray scene: the Vulkan instance and the records shaders read for each instance and
// mesh, and the frame step that refits the moving meshes and builds the top level over the placed instances.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/vulkan/RayScene.h"
#include "render/vulkan/Recycler.h"

namespace lum::vulkan {

namespace detail {
class FrameRecorder;
}

inline constexpr std::uint64_t kInstanceRecordBytes = 160;
inline constexpr std::uint64_t kMeshRecordBytes = 32;
// Vulkan's instance custom index is 24 bits wide.
inline constexpr std::uint32_t kCustomIndexLimit = 1u << 24;

struct InstanceAnswer {
  VkAccelerationStructureInstanceKHR instance{};
  bool accepted = false;
};

// The Vulkan instance of one placed instance; refused, with `reason`, for a mask wider than 8 bits, a custom
// index past 24 bits or a mesh with no bottom level.
InstanceAnswer makeInstance(const TracedInstance& placed, std::uint32_t customIndex, std::uint64_t bottomLevel,
                            std::string& reason);

// The inverse transpose of the transform's 3 by 3 part, in rows of four (the fourth 0); identity rows when the
// part cannot be inverted.
std::array<float, 12> normalMatrix(const std::array<float, 12>& worldTransform);

// The 160 bytes shaders read for an instance.
void writeInstanceRecord(void* at, const TracedInstance& placed);
// The 32 bytes shaders read for a mesh: its current and last shapes and its indices, by address.
void writeMeshRecord(void* at, const VulkanRayScene::State::Mesh& mesh, unsigned copy);

// One moving or deformed mesh's refit in a frame's build.
struct Refit {
  VkAccelerationStructureGeometryKHR geometry{};
  VkAccelerationStructureBuildGeometryInfoKHR build{};
  VkAccelerationStructureBuildRangeInfoKHR range{};
  TrackedStorage* bottomLevel = nullptr;
  // The deformed mesh's vertices of the slot, which a kernel may have written; null for a moving mesh.
  DeformBuffer* deformed = nullptr;
};

// The frame step: refits, then the top level, each after the barriers its reads and writes need. The slot's
// scratch is looked up when the step records, so a scratch grown after the frame was filled is the one used.
struct TopLevelBuild {
  std::shared_ptr<VulkanRayScene::State> state;
  // A list that keeps the memory it grew into, for the next frame's build.
  detail::ReusedList<std::vector<Refit>> refits;
  unsigned slot = 0;
  std::uint32_t placed = 0;

  bool operator()(VkCommandBuffer commands, detail::FrameRecorder& recorder) const;
};

}  // namespace lum::vulkan
