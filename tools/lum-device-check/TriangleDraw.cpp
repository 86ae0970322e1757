/*
 * Clears a render target, draws one triangle into it when a pipeline is given, and copies the
 * picture into host memory as tightly packed rows. drawAndReadBack makes a read-back buffer and
 * picks the pipeline's variant. It hands record to the device's one-shot run, then copies the
 * mapped bytes into the caller's vector. record moves the target through three layouts in order:
 * colour attachment for the pass, transfer source for the copy, then a buffer barrier so the host
 * can read what the copy wrote. setDrawState fills in the state the draw needs after the pipeline
 * is bound.
 */
#include "TriangleDraw.h"

#include <cstring>

#include "render/vulkan/VulkanRecord.h"

namespace lum::tools {
namespace {

using vulkan::detail::vkRecord;

// One synchronization2 barrier on a single image; queue family indices are ignored, so no
// ownership moves between queues.
void imageBarrier(VkCommandBuffer commands, VkImage image, VkImageLayout from, VkImageLayout to,
                  VkPipelineStageFlags2 fromStages, VkAccessFlags2 fromAccess, VkPipelineStageFlags2 toStages,
                  VkAccessFlags2 toAccess) {
  auto barrier = vkRecord<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
  barrier.srcStageMask = fromStages;
  barrier.srcAccessMask = fromAccess;
  barrier.dstStageMask = toStages;
  barrier.dstAccessMask = toAccess;
  barrier.oldLayout = from;
  barrier.newLayout = to;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  // Colour aspect, mip level 0, one level, layer 0, one layer: the same subresource that the copy
  // below reads.
  barrier.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  auto dependency = vkRecord<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  dependency.imageMemoryBarrierCount = 1;
  dependency.pImageMemoryBarriers = &barrier;
  vkCmdPipelineBarrier2(commands, &dependency);
}

// Every state the device's pipelines leave to the draw.
void setDrawState(VkCommandBuffer commands, std::uint32_t width, std::uint32_t height) {
  // Covers the whole target with depth range 0 to 1; a 64 by 64 target gives the viewport 0, 0,
  // 64, 64 and an equal scissor.
  const VkViewport viewport{0, 0, static_cast<float>(width), static_cast<float>(height), 0, 1};
  const VkRect2D scissor{{0, 0}, {width, height}};
  vkCmdSetViewport(commands, 0, 1, &viewport);
  vkCmdSetScissor(commands, 0, 1, &scissor);
  // Vulkan requires every state a pipeline declares dynamic to be set before a draw, so depth and
  // stencil are set even though they stay disabled; with culling off, the winding of the triangle
  // does not matter.
  vkCmdSetCullMode(commands, VK_CULL_MODE_NONE);
  vkCmdSetFrontFace(commands, VK_FRONT_FACE_CLOCKWISE);
  vkCmdSetDepthTestEnable(commands, VK_FALSE);
  vkCmdSetDepthWriteEnable(commands, VK_FALSE);
  vkCmdSetDepthCompareOp(commands, VK_COMPARE_OP_ALWAYS);
  vkCmdSetDepthBiasEnable(commands, VK_FALSE);
  vkCmdSetDepthBias(commands, 0, 0, 0);
  vkCmdSetStencilTestEnable(commands, VK_FALSE);
  vkCmdSetStencilOp(commands, VK_STENCIL_FACE_FRONT_AND_BACK, VK_STENCIL_OP_KEEP, VK_STENCIL_OP_KEEP,
                    VK_STENCIL_OP_KEEP, VK_COMPARE_OP_ALWAYS);
  vkCmdSetStencilCompareMask(commands, VK_STENCIL_FACE_FRONT_AND_BACK, 255);
  vkCmdSetStencilWriteMask(commands, VK_STENCIL_FACE_FRONT_AND_BACK, 255);
  vkCmdSetStencilReference(commands, VK_STENCIL_FACE_FRONT_AND_BACK, 0);
}

void record(VkCommandBuffer commands, const vulkan::detail::PictureRecord& target, VkPipeline drawn, VkBuffer into) {
  const std::uint32_t width = target.description.width;
  const std::uint32_t height = target.description.height;
  // Starting from UNDEFINED discards whatever the image held, which is harmless because the
  // attachment is cleared; a source stage of 0 makes the barrier wait on nothing.
  imageBarrier(commands, target.image, VK_IMAGE_LAYOUT_UNDEFINED, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, 0, 0,
               VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT);
  auto attachment = vkRecord<VkRenderingAttachmentInfo>(VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO);
  attachment.imageView = target.view;
  attachment.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  attachment.loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  attachment.clearValue.color = {{0.1f, 0.1f, 0.1f, 1.0f}};
  auto rendering = vkRecord<VkRenderingInfo>(VK_STRUCTURE_TYPE_RENDERING_INFO);
  rendering.renderArea = {{0, 0}, {width, height}};
  rendering.layerCount = 1;
  rendering.colorAttachmentCount = 1;
  rendering.pColorAttachments = &attachment;
  vkCmdBeginRendering(commands, &rendering);
  // With no pipeline the pass still runs its clear, so the read-back holds only the clear colour.
  if (drawn != VK_NULL_HANDLE) {
    vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, drawn);
    setDrawState(commands, width, height);
    // Three vertices and one instance, with no vertex buffer bound, so the vertex shader has to
    // make positions from the vertex index.
    vkCmdDraw(commands, 3, 1, 0, 0);
  }
  vkCmdEndRendering(commands);
  // Waits for the pass's colour writes to finish before the copy reads the image.
  imageBarrier(commands, target.image, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
               VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
               VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT);
  // A zero bufferRowLength and bufferImageHeight mean the rows are tightly packed; this is the
  // layout the byte count in drawAndReadBack assumes.
  VkBufferImageCopy region{};
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageExtent = {width, height, 1};
  vkCmdCopyImageToBuffer(commands, target.image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, into, 1, &region);
  // Makes the copy's writes visible to host reads of the buffer, covering the whole buffer.
  auto toHost = vkRecord<VkBufferMemoryBarrier2>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2);
  toHost.srcStageMask = VK_PIPELINE_STAGE_2_COPY_BIT;
  toHost.srcAccessMask = VK_ACCESS_2_TRANSFER_WRITE_BIT;
  toHost.dstStageMask = VK_PIPELINE_STAGE_2_HOST_BIT;
  toHost.dstAccessMask = VK_ACCESS_2_HOST_READ_BIT;
  toHost.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  toHost.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  toHost.buffer = into;
  toHost.size = VK_WHOLE_SIZE;
  auto dependency = vkRecord<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  dependency.bufferMemoryBarrierCount = 1;
  dependency.pBufferMemoryBarriers = &toHost;
  vkCmdPipelineBarrier2(commands, &dependency);
}

}  // namespace

// Answers false when the buffer cannot be made, when a pipeline is given but has no such variant,
// or when the run fails; pixels is changed only on success.
bool drawAndReadBack(vulkan::detail::DeviceState& state, vulkan::detail::PictureRecord& target,
                     vulkan::detail::VulkanPipeline* pipeline, std::vector<std::byte>& pixels) {
  // Four bytes a pixel, computed in 64 bits: a 64 by 64 target needs 16384 bytes, and 65536 by
  // 65536 would overflow 32 bits.
  const std::uint64_t bytes = std::uint64_t{target.description.width} * target.description.height * 4;
  vulkan::detail::DeviceBuffer readBack;
  if (!state.makeBuffer(bytes, VK_BUFFER_USAGE_TRANSFER_DST_BIT, vulkan::detail::MemoryKind::ReadBack, readBack,
                        "Read-back of the check picture")) {
    return false;
  }
  const VkPipeline drawn = pipeline ? pipeline->variant(vulkan::detail::kTriangles, 0) : VK_NULL_HANDLE;
  // If a pipeline is given but its variant is null, the && stops before runOnce, so nothing is
  // recorded and done is false.
  const bool done = (!pipeline || drawn != VK_NULL_HANDLE) &&
                    state.runOnce([&](VkCommandBuffer commands) { record(commands, target, drawn, readBack.buffer); },
                                  "Drawing the check picture");
  if (done) {
    // Non-coherent memory must be invalidated before the host reads it, or it may see stale cached
    // bytes instead of the copy.
    if (!readBack.memory.coherent) {
      auto range = vkRecord<VkMappedMemoryRange>(VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE);
      range.memory = readBack.memory.memory;
      range.size = VK_WHOLE_SIZE;
      vkInvalidateMappedMemoryRanges(state.device, 1, &range);
    }
    pixels.resize(bytes);
    std::memcpy(pixels.data(), readBack.memory.mapped, bytes);
  }
  // The buffer is destroyed on both paths, after the bytes have been copied out.
  state.destroyBuffer(readBack);
  return done;
}

}  // namespace lum::tools
