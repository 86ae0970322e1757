#pragma once
// The barrier between draws of one rendering that read colour targets in place: by region, in the layout of
// local read, one note a picture.
#include <cstdint>

#include "render/vulkan/EncodeRecords.h"

namespace lum::vulkan::detail {

// Before draw `drawNumber` (1 for the first draw of the pass): one image barrier for each colour target the
// pass reads in place, in one vkCmdPipelineBarrier2, and a note for each in the frame's notes.
void localReadBarrier(const PassFrame& frame, VkCommandBuffer commands, const PreparedPass& pass,
                      std::uint32_t drawNumber);

}  // namespace lum::vulkan::detail
