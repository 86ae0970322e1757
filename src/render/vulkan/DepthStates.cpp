// The device's depth states: immutable once made and shared by any number of passes.
#include <memory>

#include "render/vulkan/VulkanDepthState.h"
#include "render/vulkan/VulkanDeviceImpl.h"

namespace lum::vulkan::detail {
namespace {

// The highest compare value; createDepthStencilState clamps depth and stencil compares above it to
// it.
constexpr std::uint32_t kAlways = 7;

// Stencil operations 1 to 7 pass through; anything else, such as 9, becomes 0.
std::uint32_t stencilOperation(std::uint8_t byte) { return byte >= 1 && byte <= 7 ? byte : 0; }

}  // namespace

std::shared_ptr<DepthState> VulkanDeviceImpl::createDepthState(bool writes, bool compares) {
  auto state = std::make_shared<VulkanDepthState>();
  state->writes = writes ? 1 : 0;
  state->compares = compares ? 1 : 0;
  return state;
}

std::shared_ptr<DepthState> VulkanDeviceImpl::createStencilState(std::uint32_t mode) {
  auto state = std::make_shared<VulkanDepthState>();
  state->stencilMode = mode;
  return state;
}

std::shared_ptr<DepthState> VulkanDeviceImpl::createCompareState(std::uint8_t compare, bool writes) {
  auto state = std::make_shared<VulkanDepthState>();
  state->compares = 1;
  state->writes = writes ? 1 : 0;
  // A compare above 7 is ignored here, which leaves whatever compare VulkanDepthState starts with;
  // createDepthStencilState clamps it to 7 instead.
  if (compare <= kAlways) state->compare = compare;
  return state;
}

std::shared_ptr<DepthState> VulkanDeviceImpl::createDepthStencilState(const DepthStencilDescription& description) {
  auto state = std::make_shared<VulkanDepthState>();
  state->compares = 1;
  // A depthCompare of 9, for example, is stored as 7.
  state->compare = description.depthCompare >= kAlways ? kAlways : description.depthCompare;
  state->writes = description.depthWrite;
  // Marks that the stencil compare, operations and masks below were filled from the description.
  state->fullStencil = 1;
  state->stencilCompare = description.stencilCompare >= kAlways ? kAlways : description.stencilCompare;
  state->stencilFail = stencilOperation(description.stencilFailOperation);
  state->depthFail = stencilOperation(description.depthFailOperation);
  state->stencilPass = stencilOperation(description.passOperation);
  state->stencilReadMask = description.stencilReadMask;
  state->stencilWriteMask = description.stencilWriteMask;
  return state;
}

}  // namespace lum::vulkan::detail
