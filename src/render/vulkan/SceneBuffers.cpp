/*
 * Implements the scene's tracked buffers: TrackedStorage only tracks a buffer the scene destroys
 * itself, while DeformBuffer owns its record's device buffer. Both leave the device state's
 * tracking when destroyed, and drawUse tells the device state how draws read each buffer.
 */
#include "render/vulkan/SceneBuffers.h"

#include <utility>

namespace lum::vulkan {

detail::BufferUse structureDrawUse() {
  return {VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
          VK_ACCESS_2_ACCELERATION_STRUCTURE_READ_BIT_KHR};
}

TrackedStorage::TrackedStorage(detail::DeviceState& state, VkBuffer buffer, std::string name, bool holdsStructure)
    : device_(state), buffer_(buffer), name_(std::move(name)), holdsStructure_(holdsStructure) {}

// The scene destroys the buffer itself, after this.
TrackedStorage::~TrackedStorage() { device_.untrack(this); }

detail::BufferUse TrackedStorage::drawUse() const {
  // A structure buffer is traced by both shader stages; any other storage gets the ordinary draw
  // read.
  return holdsStructure_ ? structureDrawUse() : detail::drawReadUse();
}

std::unique_ptr<TrackedStorage> makeTrackedStorage(detail::DeviceState& state, const RayBuffer& record,
                                                   std::string name, bool holdsStructure) {
  return std::make_unique<TrackedStorage>(state, record.device.buffer, std::move(name), holdsStructure);
}

DeformBuffer::DeformBuffer(detail::DeviceState& state, RayBuffer record, std::uint64_t bytes, std::string name)
    : device_(state), record_(record), bytes_(bytes), name_(std::move(name)) {}

DeformBuffer::~DeformBuffer() {
  // Untracking comes before destruction, so the device state never holds a tracker whose buffer is
  // gone.
  device_.untrack(this);
  device_.destroyBuffer(record_.device);
}

}  // namespace lum::vulkan
