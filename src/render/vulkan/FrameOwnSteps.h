#pragma once
// The frame's own steps: reading a picture or a buffer back to the processor, and making a target's levels.
// Each records itself at submission and reports, and records nothing, when it cannot be honoured.
#include "render/vulkan/FrameSteps.h"

namespace lum::vulkan::detail {

class FrameImpl;

void recordPictureRead(FrameImpl& frame, VkCommandBuffer commands, PictureReadStep& step);
void recordBufferRead(FrameImpl& frame, VkCommandBuffer commands, BufferReadStep& step);
void recordTargetLevels(FrameImpl& frame, VkCommandBuffer commands, const LevelsStep& step);

// Completion: fills the result when `ok` and the staging copy was made; destroys the staging buffer always.
void finishPictureRead(DeviceState& context, PictureReadStep& step, bool ok);
void finishBufferRead(DeviceState& context, BufferReadStep& step, bool ok);

}  // namespace lum::vulkan::detail
