/*
 * Records the frame's own steps into a command buffer at submission and completes them once the
 * frame is done. A picture or buffer read-back checks its request, makes a host-visible staging
 * buffer, moves the source to a copy-read state, copies into the staging buffer and makes the copy
 * visible to the host. After completion the matching finish function takes the staging bytes into
 * the step's result and destroys the staging buffer. The levels step checks the target, moves it
 * into the blit state, calls recordLevels and writes a note in the frame's notes.
 */
#include "render/vulkan/FrameOwnSteps.h"

#include "render/vulkan/Recycler.h"

#include <cstring>
#include <string>

#include "render/vulkan/Barriers.h"
#include "render/vulkan/FrameImpl.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/Recycler.h"
#include "render/vulkan/VulkanBuffers.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan::detail {
namespace {

// Makes the copy visible to the processor once the graphics have written it.
void barrierForHost(VkCommandBuffer commands, VkBuffer staging) {
  // Orders the copy's write before the host's read of the staging buffer, so that finish can read
  // it after the frame completes.
  recordBufferBarrier(commands, staging,
                      {true, VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_PIPELINE_STAGE_2_HOST_BIT,
                       VK_ACCESS_2_HOST_READ_BIT});
}

// Copies the staging memory into `bytes`, after making it visible when it is not coherent.
void takeStaged(DeviceState& context, const DeviceBuffer& staging, std::uint64_t count,
                std::vector<std::uint8_t>& bytes) {
  // Non-coherent memory must be invalidated before the host reads what the device wrote, or the
  // copy may see stale bytes; VK_WHOLE_SIZE from offset 0 covers the whole mapping.
  if (!staging.memory.coherent) {
    auto range = vkRecord<VkMappedMemoryRange>(VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE);
    range.memory = staging.memory.memory;
    range.offset = 0;
    range.size = VK_WHOLE_SIZE;
    vkInvalidateMappedMemoryRanges(context.device, 1, &range);
  }
  bytes.resize(count);
  // An empty result skips the copy, so a zero count never touches the mapped pointer.
  if (count != 0) std::memcpy(bytes.data(), staging.memory.mapped, count);
}

// Builds the message shared by the two level refusals in recordTargetLevels, differing only in
// `why`.
std::string levelsRefused(const std::string& label, const char* why) {
  return "The levels of '" + label + "' were asked for, and it was " + why +
         ", so nothing was made.  Make it with VulkanDevice::createMippedTarget (or "
         "ComputeDevice::createMippedStorageTarget).  This is a fault in the program.";
}

}  // namespace

void recordPictureRead(FrameImpl& frame, VkCommandBuffer commands, PictureReadStep& step) {
  DeviceState& context = frame.context();
  PictureRecord* picture = step.picture;
  if (picture == nullptr) {
    context.refuse(
        "A read-back asked for a picture this Vulkan device did not make, so nothing was read.  This is a fault in "
        "the program.");
    return;
  }
  // A picture that cannot be copied is refused with a reason that depends on whether it is a
  // target.
  if (!picture->copyable) {
    const char* why =
        picture->isTarget ? "lives only in the graphics' tiles" : "was uploaded with one level, never to be copied";
    context.refuse("A read-back asked for '" + picture->label + "', which " + why +
                   " and cannot be read.  This is a fault in the program.");
    return;
  }
  // Levels count from 0: with 4 levels, levels 0 to 3 are read and level 4 is refused.
  if (step.level >= picture->levels) {
    context.refuse("A read-back asked for level " + std::to_string(step.level) + " of '" + picture->label +
                   "', which has " + std::to_string(picture->levels) +
                   " (counted from 0), so nothing was read.  This is a fault in the program.");
    return;
  }
  // The shape gives the chosen level's width, height, aspect, row bytes and total bytes, which
  // size the staging buffer and the copy region.
  const auto format = static_cast<std::uint8_t>(picture->description.format);
  const ReadBackShape shape =
      readBackShape(format, picture->description.width, picture->description.height, step.level);
  // When makeBuffer fails nothing is recorded and the staging handle is left unmade, which
  // finishPictureRead takes as nothing to finish.
  if (!context.makeBuffer(shape.bytes(), VK_BUFFER_USAGE_TRANSFER_DST_BIT, MemoryKind::ReadBack, step.staging,
                          "A read-back of " + picture->label)) {
    return;
  }
  barrierPictures(frame, commands,
                  {PictureUse{picture, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, VK_PIPELINE_STAGE_2_COPY_BIT,
                              VK_ACCESS_2_TRANSFER_READ_BIT, false}},
                  "read-back");
  VkBufferImageCopy region{};
  region.imageSubresource = {shape.aspect, step.level, 0, 1};
  region.imageExtent = {shape.width, shape.height, 1};
  vkCmdCopyImageToBuffer(commands, picture->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, step.staging.buffer, 1,
                         &region);
  // A picture that is not a target is put back into a read-only layout for later sampling; a
  // target is left in the copy's layout.
  if (!picture->isTarget) {
    barrierPictures(frame, commands,
                    {PictureUse{picture, VK_IMAGE_LAYOUT_READ_ONLY_OPTIMAL, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT,
                                VK_ACCESS_2_MEMORY_READ_BIT, false}},
                    "read-back, given back");
  }
  barrierForHost(commands, step.staging.buffer);
  // The result's shape is filled at record time so that finishPictureRead can size the copy from
  // it after the frame completes.
  step.result->format = format;
  step.result->width = shape.width;
  step.result->height = shape.height;
  step.result->rowBytes = shape.rowBytes;
}

void recordBufferRead(FrameImpl& frame, VkCommandBuffer commands, BufferReadStep& step) {
  DeviceState& context = frame.context();
  const BufferAccess* side = step.buffer ? bufferAccess(*step.buffer) : nullptr;
  if (side == nullptr) {
    context.refuse(
        "A read-back asked for a buffer this Vulkan device did not make, so nothing was read.  This is a fault in "
        "the program.");
    return;
  }
  // The size is kept in the step so that finishBufferRead copies exactly the bytes that were
  // staged.
  step.byteCount = side->size();
  if (!context.makeBuffer(step.byteCount, VK_BUFFER_USAGE_TRANSFER_DST_BIT, MemoryKind::ReadBack, step.staging,
                          "A read-back of a buffer")) {
    return;
  }
  // Only a tracked buffer gets a barrier before the copy; the const_cast is needed because the
  // barrier call takes a mutable tracked buffer.
  if (auto* tracked = dynamic_cast<TrackedBuffer*>(const_cast<Buffer*>(step.buffer))) {
    barrierTrackedBuffers(frame, commands, {VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT}, "read-back",
                          tracked);
  }
  // The source starts at the buffer's own offset within its Vulkan buffer, and the data lands at
  // offset 0 in the staging buffer.
  VkBufferCopy region{side->offset(), 0, step.byteCount};
  vkCmdCopyBuffer(commands, side->buffer(), step.staging.buffer, 1, &region);
  barrierForHost(commands, step.staging.buffer);
}

void recordTargetLevels(FrameImpl& frame, VkCommandBuffer commands, const LevelsStep& step) {
  DeviceState& context = frame.context();
  PictureRecord* picture = step.target ? targetPicture(*step.target) : nullptr;
  if (picture == nullptr) {
    context.refuse(
        "A target's levels were asked for, and the target was not made by this Vulkan device, so nothing was "
        "made.  This is a fault in the program.");
    return;
  }
  // A target with fewer than 2 levels is refused before its ability to make levels is checked, so
  // it gets the one-level message.
  if (picture->levels < 2) {
    context.refuse(levelsRefused(picture->label, "made with one level"));
    return;
  }
  if (!picture->canMakeLevels) {
    context.refuse(levelsRefused(picture->label, "made so its levels cannot be made"));
    return;
  }
  // A picture's levels are made every frame by some places: the label and the use list reuse kept memory.
  ReusedList<std::string> label;
  label->append("levels of '").append(picture->label).append("'");
  ReusedList<std::vector<PictureUse>> uses;
  uses->push_back(PictureUse{picture, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, VK_PIPELINE_STAGE_2_BLIT_BIT,
                             VK_ACCESS_2_TRANSFER_READ_BIT | VK_ACCESS_2_TRANSFER_WRITE_BIT, false});
  barrierPictures(frame, commands, *uses, *label);
  recordLevels(commands, *picture);
  // The note counts the levels made below level 0: a picture with 5 levels notes "4 levels made".
  frame.notes().add().append(*label).append(": ").append(std::to_string(picture->levels - 1))
      .append(" levels made, each from the one above by a linear blit, after blits, before blits");
}

void finishPictureRead(DeviceState& context, PictureReadStep& step, bool ok) {
  // When no staging buffer was made, because the step was refused or makeBuffer failed, there is
  // nothing to take or destroy.
  if (step.staging.buffer == VK_NULL_HANDLE) return;
  if (ok) {
    ReadBack& result = *step.result;
    // The byte count is the row bytes times the rows that readBackRows counts for the format and
    // height kept at record time.
    const std::uint64_t count = result.rowBytes * readBackRows(result.format, result.height);
    takeStaged(context, step.staging, count, result.pixels);
    result.ready = true;
  }
  // The staging buffer is destroyed whether or not the frame succeeded, so a failed frame leaks no
  // buffer.
  context.destroyBuffer(step.staging);
}

void finishBufferRead(DeviceState& context, BufferReadStep& step, bool ok) {
  if (step.staging.buffer == VK_NULL_HANDLE) return;
  if (ok) {
    takeStaged(context, step.staging, step.byteCount, step.result->bytes);
    step.result->ready = true;
  }
  context.destroyBuffer(step.staging);
}

}  // namespace lum::vulkan::detail
