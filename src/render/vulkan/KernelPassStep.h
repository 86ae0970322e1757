#pragma once
// A kernel pass as one step of a frame: at submission it makes the pass's scope, runs the pass on it and
// finishes it, under a debug label named after the pass.
#include <functional>
#include <memory>

#include "render/vulkan/ComputeDevice.h"

namespace lum::vulkan::detail {

struct ComputeShared;

// An empty description whose label and lists kept the memory they grew into in a step of a completed frame;
// a step gives its description back when it is destroyed, so a steady frame's kernel passes ask the heap for
// nothing.
ComputePassDescription reusedComputeDescription();

// Queues the step; a frame of another kind drops it without a word.
void addKernelPassStep(std::shared_ptr<ComputeShared> shared, Frame& frame, ComputePassDescription description,
                       std::function<void(ComputeScope&)> record);

}  // namespace lum::vulkan::detail
