/*
 * Records the barrier that lets draws within one rendering read colour targets written by earlier
 * draws. It makes one image barrier for each target selected by the pass's in-place mask, places
 * them all in a single by-region dependency, and writes a note for each one to the frame's notes.
 */
#include "render/vulkan/LocalReads.h"

#include <vector>

#include "render/vulkan/Barriers.h"
#include "render/vulkan/FrameNotes.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {

void localReadBarrier(const PassFrame& frame, VkCommandBuffer commands, const PreparedPass& pass,
                      std::uint32_t drawNumber) {
  constexpr VkPipelineStageFlags2 kStages =
      VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT | VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT;
  std::vector<VkImageMemoryBarrier2> barriers;
  for (std::size_t i = 0; i < pass.colourPictures.size(); ++i) {
    // Bit i of inPlaceMask selects colourPictures[i]; a mask of 0b101 over three targets gives
    // barriers for targets 0 and 2.
    if ((pass.inPlaceMask >> i & 1u) == 0) continue;
    const PictureRecord& picture = *pass.colourPictures[i];
    auto barrier = vkRecord<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
    barrier.srcStageMask = kStages;
    barrier.srcAccessMask = VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT;
    barrier.dstStageMask = kStages;
    barrier.dstAccessMask = VK_ACCESS_2_INPUT_ATTACHMENT_READ_BIT | VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT |
                            VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT;
    // The old and new layouts are the same, so no transition happens. The barrier only orders
    // colour writes before later input-attachment reads and colour reads and writes.
    barrier.oldLayout = VK_IMAGE_LAYOUT_RENDERING_LOCAL_READ_KHR;
    barrier.newLayout = VK_IMAGE_LAYOUT_RENDERING_LOCAL_READ_KHR;
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = picture.image;
    // Covers mip level 0 only, across every array layer.
    barrier.subresourceRange = {picture.aspect, 0, 1, 0, VK_REMAINING_ARRAY_LAYERS};
    barriers.push_back(barrier);
    frame.notes.add() = "pass '" + pass.label + "', before draw " + std::to_string(drawNumber) + ": '" +
                        picture.label + "' RENDERING_LOCAL_READ -> RENDERING_LOCAL_READ, by region, after " +
                        barrierStageNames(kStages) + ", before " + barrierStageNames(kStages);
  }
  auto dependency = vkRecord<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  dependency.dependencyFlags = VK_DEPENDENCY_BY_REGION_BIT;
  dependency.imageMemoryBarrierCount = static_cast<std::uint32_t>(barriers.size());
  dependency.pImageMemoryBarriers = barriers.data();
  // When no bit is set, the dependency carries no barriers and is still recorded.
  vkCmdPipelineBarrier2(commands, &dependency);
}

}  // namespace lum::vulkan::detail
