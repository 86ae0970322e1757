#pragma once
// The working lists a frame's submission fills for one pass or one draw at a time. The frame owns them, so
// each pass and draw refills lists that kept their memory from the last.
#include <string>
#include <vector>

#include "render/vulkan/EncodeRecords.h"
#include "render/vulkan/FrameRecorder.h"

namespace lum::vulkan::detail {

// The lists of one descriptor set; reserved in full before they are filled, so that write records may point
// into them.
struct SetWrites {
  std::vector<VkDescriptorBufferInfo> buffers;
  std::vector<VkDescriptorImageInfo> images;
  std::vector<VkAccelerationStructureKHR> structures;
  std::vector<VkWriteDescriptorSetAccelerationStructureKHR> structureWrites;
  std::vector<VkWriteDescriptorSet> writes;
};

struct FrameScratch {
  PreparedPass prepared;
  // "pass '<label>'", the label of the pass's barriers.
  std::string passLabel;
  std::vector<PictureUse> pictureUses;
  std::vector<TrackedBufferUse> bufferUses;
  std::vector<VkRenderingAttachmentInfo> colourAttachments;
  std::vector<std::uint32_t> inputIndices;
  SetWrites setWrites;
};

}  // namespace lum::vulkan::detail
