/*
 * Decides from each picture's or buffer's recorded access state whether a new use needs a
 * synchronization2 barrier, and updates that state so the next use is judged against it. A write,
 * discard or layout change waits on the last write and on every read since, then becomes the new
 * last use. A read waits on the last write only when it adds stages or access that earlier reads
 * did not already cover. Decisions become Vulkan image or buffer barriers and readable notes.
 * barrierTrackedBuffers gathers the device's tracked buffers under their lock and hands them to
 * the frame recorder in one call.
 */
#include "render/vulkan/Barriers.h"

#include <array>
#include <mutex>
#include <vector>

#include "render/vulkan/FrameRecorder.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/VulkanBuffers.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

struct StageWord {
  std::uint64_t bit;
  const char* word;
};

// The order of the words in a note, which is not the order of the bits.
constexpr std::array<StageWord, 13> kStageWords{{
    {VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT, "vertex shaders"},
    {VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT, "fragment shaders"},
    {VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT, "early depth tests"},
    {VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT, "late depth tests"},
    {VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, "colour output"},
    {VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT, "compute shaders"},
    {VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT, "index input"},
    {VK_PIPELINE_STAGE_2_DRAW_INDIRECT_BIT, "indirect arguments"},
    {VK_PIPELINE_STAGE_2_COPY_BIT, "copies"},
    {VK_PIPELINE_STAGE_2_BLIT_BIT, "blits"},
    {VK_PIPELINE_STAGE_2_ACCELERATION_STRUCTURE_BUILD_BIT_KHR, "scene builds"},
    {VK_PIPELINE_STAGE_2_HOST_BIT, "the processor"},
    {VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, "everything"},
}};

// Reads already past a barrier from the same write need no new one; a use with any new stage or
// access bit does.
bool addsToReads(const AccessRecord& state, std::uint64_t stages, std::uint64_t access) {
  return (stages & ~state.readStages) != 0 || (access & ~state.reads) != 0;
}

BarrierDecision barrierFrom(std::uint64_t sourceStages, std::uint64_t sourceAccess, std::uint64_t stages,
                            std::uint64_t access, std::uint32_t oldLayout, std::uint32_t newLayout) {
  // The first member, true, marks a barrier to record; the judges return a default BarrierDecision
  // when none is needed.
  return BarrierDecision{true, sourceStages, sourceAccess, stages, access, oldLayout, newLayout};
}

}  // namespace

BarrierDecision judgePictureUse(std::uint32_t& currentLayout, AccessRecord& state, std::uint32_t layout,
                                std::uint64_t stages, std::uint64_t access, bool discard) {
  const std::uint64_t writes = access & kWriteAccess;
  // A write, a discard or a layout change must wait for every earlier use, not just for the last
  // write.
  const bool exclusive = writes != 0 || discard || layout != currentLayout;
  BarrierDecision decision;
  if (exclusive) {
    // With a discard the old contents need not be kept, so the transition starts from UNDEFINED.
    const std::uint32_t oldLayout = discard ? static_cast<std::uint32_t>(VK_IMAGE_LAYOUT_UNDEFINED) : currentLayout;
    const std::uint64_t waitedFor = state.lastStages | state.readStages;
    // A picture with no recorded use that stays in its layout needs no barrier.
    if (waitedFor != 0 || oldLayout != layout) {
      decision = barrierFrom(waitedFor, state.lastWrites, stages, access, oldLayout, layout);
    }
    currentLayout = layout;
    state.lastStages = stages;
    state.lastWrites = writes;
    // A transition without writes counts as a read by its own stages, so a later read with the
    // same stages and access needs no new barrier.
    state.readStages = writes != 0 ? 0 : stages;
    state.reads = writes != 0 ? 0 : access;
    return decision;
  }
  // After a colour-output write, sampling in fragment shaders gets a barrier from that write, and
  // a second fragment read gets none. A compute read then adds a stage and gets another barrier
  // from the same write.
  if ((state.lastStages != 0 || state.lastWrites != 0) && addsToReads(state, stages, access)) {
    decision = barrierFrom(state.lastStages, state.lastWrites, stages, access, currentLayout, currentLayout);
  }
  state.readStages |= stages;
  state.reads |= access;
  return decision;
}

BarrierDecision judgeBufferUse(AccessRecord& state, std::uint64_t stages, std::uint64_t access) {
  const std::uint64_t writes = access & kWriteAccess;
  BarrierDecision decision;
  if (writes != 0) {
    const std::uint64_t waitedFor = state.lastStages | state.readStages;
    // Buffers have no layouts, so both layouts are 0. A buffer's first write, with nothing
    // recorded before it, needs no barrier.
    if (waitedFor != 0) decision = barrierFrom(waitedFor, state.lastWrites, stages, access, 0, 0);
    // The write replaces the whole state, so reads before it no longer count.
    state = AccessRecord{stages, writes, 0, 0};
    return decision;
  }
  // Only lastStages is tested here, unlike for pictures, where lastWrites also counts.
  if (state.lastStages != 0 && addsToReads(state, stages, access)) {
    decision = barrierFrom(state.lastStages, state.lastWrites, stages, access, 0, 0);
  }
  state.readStages |= stages;
  state.reads |= access;
  return decision;
}

void appendStageNames(std::string& words, std::uint64_t stages) {
  if (stages == 0) {
    words += "nothing";
    return;
  }
  bool any = false;
  // Names follow the table's order, not the bits' order: compute and fragment bits give "fragment
  // shaders and compute shaders". Bits missing from the table are left out.
  for (const StageWord& entry : kStageWords) {
    if ((stages & entry.bit) == 0) continue;
    if (any) words += " and ";
    words += entry.word;
    any = true;
  }
  // Only when no bit was in the table.
  if (!any) words += "other stages";
}

std::string barrierStageNames(std::uint64_t stages) {
  std::string words;
  appendStageNames(words, stages);
  return words;
}

void appendLayoutName(std::string& words, std::uint32_t layout) {
  switch (layout) {
    case VK_IMAGE_LAYOUT_UNDEFINED: words += "UNDEFINED"; return;
    case VK_IMAGE_LAYOUT_GENERAL: words += "GENERAL"; return;
    case VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL: words += "TRANSFER_SRC_OPTIMAL"; return;
    case VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL: words += "TRANSFER_DST_OPTIMAL"; return;
    case VK_IMAGE_LAYOUT_PRESENT_SRC_KHR: words += "PRESENT_SRC"; return;
    case VK_IMAGE_LAYOUT_RENDERING_LOCAL_READ_KHR: words += "RENDERING_LOCAL_READ"; return;
    case VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL: words += "READ_ONLY_OPTIMAL"; return;
    case VK_IMAGE_LAYOUT_ATTACHMENT_OPTIMAL: words += "ATTACHMENT_OPTIMAL"; return;
    // Layouts not listed above appear by their number.
    default: words += "layout " + std::to_string(layout);
  }
}

std::string layoutName(std::uint32_t layout) {
  std::string word;
  appendLayoutName(word, layout);
  return word;
}

namespace {

// "after <stages>, before <stages>": the part of a barrier's note that pictures and buffers share.
void appendStagesBetween(std::string& note, const BarrierDecision& decision) {
  note += "after ";
  appendStageNames(note, decision.sourceStages);
  note += ", before ";
  appendStageNames(note, decision.destinationStages);
}

}  // namespace

void writePictureNote(std::string& note, std::string_view label, std::string_view pictureLabel,
                      const BarrierDecision& decision) {
  // Writes, for example, "label: 'picture' OLD -> NEW, after colour output, before fragment
  // shaders".
  note.append(label).append(": '").append(pictureLabel).append("' ");
  appendLayoutName(note, decision.oldLayout);
  note += " -> ";
  appendLayoutName(note, decision.newLayout);
  note += ", ";
  appendStagesBetween(note, decision);
}

void writeBufferNote(std::string& note, std::string_view label, std::string_view bufferLabel,
                     const BarrierDecision& decision) {
  note.append(label).append(": buffer '").append(bufferLabel).append("', ");
  appendStagesBetween(note, decision);
}

VkImageMemoryBarrier2 imageBarrier(const BarrierDecision& decision, VkImage image, std::uint32_t aspect) {
  auto barrier = vkRecord<VkImageMemoryBarrier2>(VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER_2);
  barrier.srcStageMask = decision.sourceStages;
  barrier.srcAccessMask = decision.sourceAccess;
  barrier.dstStageMask = decision.destinationStages;
  barrier.dstAccessMask = decision.destinationAccess;
  barrier.oldLayout = static_cast<VkImageLayout>(decision.oldLayout);
  barrier.newLayout = static_cast<VkImageLayout>(decision.newLayout);
  // No queue family ownership is transferred.
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.image = image;
  // Covers every mip level and layer of the given aspect.
  barrier.subresourceRange = {aspect, 0, VK_REMAINING_MIP_LEVELS, 0, VK_REMAINING_ARRAY_LAYERS};
  return barrier;
}

VkBufferMemoryBarrier2 bufferBarrier(const BarrierDecision& decision, VkBuffer buffer) {
  auto barrier = vkRecord<VkBufferMemoryBarrier2>(VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER_2);
  barrier.srcStageMask = decision.sourceStages;
  barrier.srcAccessMask = decision.sourceAccess;
  barrier.dstStageMask = decision.destinationStages;
  barrier.dstAccessMask = decision.destinationAccess;
  barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  barrier.buffer = buffer;
  barrier.offset = 0;
  // Covers the whole buffer.
  barrier.size = VK_WHOLE_SIZE;
  return barrier;
}

void recordBufferBarrier(VkCommandBuffer commands, VkBuffer buffer, const BarrierDecision& decision) {
  const VkBufferMemoryBarrier2 barrier = bufferBarrier(decision, buffer);
  auto dependency = vkRecord<VkDependencyInfo>(VK_STRUCTURE_TYPE_DEPENDENCY_INFO);
  dependency.bufferMemoryBarrierCount = 1;
  // The barrier and dependency are locals that outlive the vkCmdPipelineBarrier2 call, which is
  // all the time the call reads them.
  dependency.pBufferMemoryBarriers = &barrier;
  vkCmdPipelineBarrier2(commands, &dependency);
}

void barrierTrackedBuffers(FrameRecorder& frame, VkCommandBuffer commands, BufferUse use, std::string_view label,
                           TrackedBuffer* buffer) {
  const BufferUse drawRead = drawReadUse();
  // Only an exact match of both masks counts; then each tracked buffer gets its own draw use in
  // place of the one asked for.
  const bool drawReadAsked = use.stages == drawRead.stages && use.access == drawRead.access;
  // The list keeps the memory of earlier barriers', so that a steady frame allocates nothing here.
  ReusedList<std::vector<TrackedBufferUse>> uses;
  DeviceState& context = frame.context();
  {
    // The lock is held only while collecting; the barrier is recorded after the lock is released.
    std::lock_guard lock(context.trackedLock);
    if (buffer != nullptr) {
      // A single buffer that is not tracked is passed over. A tracked one gets the use exactly as
      // asked, even when that use is the draw read.
      if (context.tracked.count(buffer) != 0) uses->push_back({buffer, use.stages, use.access});
    } else {
      uses->reserve(context.tracked.size());
      for (TrackedBuffer* each : context.tracked) {
        const BufferUse own = drawReadAsked ? each->drawUse() : use;
        uses->push_back({each, own.stages, own.access});
      }
    }
  }
  // Nothing is recorded when no buffer applies.
  if (!uses->empty()) frame.barrier(commands, {}, *uses, label);
}

}  // namespace lum::vulkan::detail
