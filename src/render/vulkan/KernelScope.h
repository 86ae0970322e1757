#pragma once
// The kernel handle places hold, and the recorded kernel scope a frame's passes hand them. The recorded scope
// checks at once only what it can judge alone: that the kernel, ray structure and traced scene were made by
// this device, and that a dispatch by groups names the kernel's own group. Everything else is judged by the
// compute device's scope when the pass is replayed at submission.
#include <memory>

#include "render/vulkan/PassScope.h"

namespace lum::vulkan {

// The handle over a made kernel; empty for an empty pipeline.
std::shared_ptr<KernelPipeline> wrapKernel(std::shared_ptr<ComputePipeline> pipeline);

namespace detail {

// A kernel pass recorded call by call, handed to the compute device when the scope is destroyed. Needs
// `home.compute`. Its description, calls and bytes reuse the memory of earlier frames' passes.
std::unique_ptr<KernelScope> makeRecordedKernelScope(ScopeHome& home, const KernelPassDescription& description);

}  // namespace detail
}  // namespace lum::vulkan
