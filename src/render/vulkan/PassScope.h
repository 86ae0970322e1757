#pragma once
// The recorded pass and kernel scopes a frame's passes hand to places. A recorded scope draws and runs
// nothing: it keeps each call, with copies of its values and shared references to its objects, and when the
// place lets it go it hands the whole pass to the frame (a render pass) or to the compute device (a kernel
// pass), whose own scope replays the calls in order at submission.
#include <memory>

#include "render/FramePasses.h"
#include "render/KernelScope.h"
#include "render/PassScope.h"
#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/DeviceState.h"
#include "render/vulkan/Frame.h"

namespace lum::vulkan::detail {

// What a recorded scope reaches of the frame passes that made it. The frame passes own it; a scope is
// released before them, and marks it open for as long as it lives, so that they refuse other requests.
struct ScopeHome {
  DeviceState& state;
  Frame& frame;
  // Absent when the device has no kernels attached.
  ComputeDevice* compute = nullptr;
  bool scopeOpen = false;
};

// A render pass recorded call by call, handed to the frame when the scope is destroyed.
std::unique_ptr<PassScope> makeRecordedPassScope(ScopeHome& home, RenderPassDescription description);

}  // namespace lum::vulkan::detail
