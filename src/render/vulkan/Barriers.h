#pragma once
// The barrier rules: how one declared use of a picture or tracked buffer is judged against the state its last
// uses left, which barrier it needs, the state it leaves, and the plain words of the note each barrier gets.
#include <cstdint>
#include <string>
#include <string_view>

#include "render/vulkan/AccessRecord.h"
#include "render/vulkan/VulkanNewer.h"

namespace lum::vulkan::detail {

class FrameRecorder;
class TrackedBuffer;

struct BarrierDecision {
  bool needed = false;
  std::uint64_t sourceStages = 0;
  std::uint64_t sourceAccess = 0;
  std::uint64_t destinationStages = 0;
  std::uint64_t destinationAccess = 0;
  // Equal for a read in place; buffers have no layouts.
  std::uint32_t oldLayout = 0;
  std::uint32_t newLayout = 0;
};

// The picture rule: judges a use of `layout`, `stages`, `access` against the picture's layout and record, and
// updates both as though the use were done.
BarrierDecision judgePictureUse(std::uint32_t& currentLayout, AccessRecord& state, std::uint32_t layout,
                                std::uint64_t stages, std::uint64_t access, bool discard);
// The buffer rule: the same without layouts.
BarrierDecision judgeBufferUse(AccessRecord& state, std::uint64_t stages, std::uint64_t access);

// "nothing" for 0; the table words the mask holds, in table order, joined by " and "; else "other stages".
std::string barrierStageNames(std::uint64_t stages);
void appendStageNames(std::string& words, std::uint64_t stages);
// The word of one of eight layouts, else "layout " and the number in decimal.
std::string layoutName(std::uint32_t layout);
void appendLayoutName(std::string& words, std::uint32_t layout);

// Each note is written into `note`, which the caller has emptied.
void writePictureNote(std::string& note, std::string_view label, std::string_view pictureLabel,
                      const BarrierDecision& decision);
void writeBufferNote(std::string& note, std::string_view label, std::string_view bufferLabel,
                     const BarrierDecision& decision);

VkImageMemoryBarrier2 imageBarrier(const BarrierDecision& decision, VkImage image, std::uint32_t aspect);
VkBufferMemoryBarrier2 bufferBarrier(const BarrierDecision& decision, VkBuffer buffer);
// Records one barrier over the whole buffer.
void recordBufferBarrier(VkCommandBuffer commands, VkBuffer buffer, const BarrierDecision& decision);

// Brings tracked buffers to a use before work that may read them. With `buffer`, that one buffer when the
// device still tracks it; without, every tracked buffer, where the draw-read use stands for each buffer's own
// `drawUse`. The list is gathered under the tracked lock and declared after it is let go.
void barrierTrackedBuffers(FrameRecorder& frame, VkCommandBuffer commands, BufferUse use, std::string_view label,
                           TrackedBuffer* buffer);

}  // namespace lum::vulkan::detail
