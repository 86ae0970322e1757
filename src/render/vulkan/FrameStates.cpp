/*
 * Saves each picture's layout and access, and each tracked buffer's access, the first time a frame
 * declares a use of it, so that a failed submission can put them back; restore leaves the saved
 * lists as they are, and forget empties them.
 */
#include "render/vulkan/FrameStates.h"

#include <mutex>

#include "render/vulkan/DeviceState.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanBuffers.h"

namespace lum::vulkan::detail {

void FrameStates::remember(PictureRecord* picture) {
  for (const SavedPicture& saved : pictures_) {
    if (saved.picture == picture) return;
  }
  pictures_.push_back({picture, picture->layout, picture->access});
}

void FrameStates::remember(TrackedBuffer* buffer) {
  for (const SavedBuffer& saved : buffers_) {
    if (saved.buffer == buffer) return;
  }
  buffers_.push_back({buffer, buffer->access()});
}

void FrameStates::restore(DeviceState& context) {
  for (const SavedPicture& saved : pictures_) {
    saved.picture->layout = saved.layout;
    saved.picture->access = saved.access;
  }
  // Held across each membership check and the write after it; the pictures above are put back
  // without it.
  std::lock_guard lock(context.trackedLock);
  for (const SavedBuffer& saved : buffers_) {
    if (context.tracked.count(saved.buffer) != 0) saved.buffer->access() = saved.access;
  }
}

void FrameStates::forget() {
  pictures_.clear();
  buffers_.clear();
}

}  // namespace lum::vulkan::detail
