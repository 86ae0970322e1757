#include "render/vulkan/VulkanDeviceImpl.h"

#include <cstdio>
#include <vector>

#include "render/vulkan/ComputeDevice.h"
#include "render/vulkan/Frame.h"
#include "render/vulkan/FramePasses.h"
#include "render/vulkan/PictureRecord.h"
#include "render/vulkan/StorageTargets.h"
#include "render/vulkan/VulkanRecord.h"

namespace lum::vulkan {

std::unique_ptr<RenderDevice> makeVulkanDevice(const DeviceOptions& options, std::string& whyNot) {
  std::unique_ptr<detail::DeviceState> state = detail::createDeviceState(options, whyNot);
  if (!state) return nullptr;
  try {
    return std::make_unique<detail::VulkanDeviceImpl>(std::move(state), options.shaderFolder);
  } catch (...) {
    // The record is taken over only once the device is whole; until then it is still ours to tear down.
    if (state) detail::destroyDeviceState(*state);
    throw;
  }
}

DeviceHandles deviceHandles(RenderDevice& device) {
  // Only devices of this class answer; any other gets empty handles, which is also why
  // drawsRefused answers 0 for it.
  auto* vulkanDevice = dynamic_cast<detail::VulkanDeviceImpl*>(&device);
  if (!vulkanDevice) return {};
  detail::DeviceState& state = *vulkanDevice->state;
  return {state.device, state.queue, state.queueFamily, &state.submitLock, &state};
}

std::uint64_t drawsRefused(RenderDevice& device) {
  const detail::DeviceState* state = deviceHandles(device).state;
  return state != nullptr ? state->drawsRefused.load() : 0;
}

}  // namespace lum::vulkan

namespace lum::vulkan::detail {
namespace {

// 256 KiB for each uniform block.
constexpr std::uint64_t kUniformBlockBytes = 262144;
// Sets per descriptor pool; the per-type descriptor counts below are shared among them.
constexpr std::uint32_t kPoolSets = 1024;

}  // namespace

VulkanDeviceImpl::VulkanDeviceImpl(std::unique_ptr<DeviceState>&& state, std::string shaderFolder)
    : state(state.release()), shaderFolder(std::move(shaderFolder)) {}

VulkanDeviceImpl::~VulkanDeviceImpl() {
  // Waits for the device to go idle before pools and uniform blocks are destroyed, so no frame
  // still in flight uses them.
  vkDeviceWaitIdle(state->device);
  standInView_.store(nullptr);
  standIn_.reset();
  for (VkDescriptorPool pool : freePools_) vkDestroyDescriptorPool(state->device, pool, nullptr);
  freePools_.clear();
  for (UniformBlock& block : freeUniformBlocks_) state->destroyBuffer(block);
  freeUniformBlocks_.clear();
  depthCompare_.clear();
}

DeviceLimits VulkanDeviceImpl::limits() const { return DeviceLimits{state->facts.maxImageSide, {}}; }

std::string_view VulkanDeviceImpl::name() const { return state->facts.deviceName; }

void VulkanDeviceImpl::setWireframe(bool on) { wireframeDefault_.exchange(on ? 1 : 0); }

bool VulkanDeviceImpl::wireframe() const { return wireframeDefault_.load() != 0; }

bool VulkanDeviceImpl::runNow(std::function<void(FramePasses&)> work) {
  // Refuses with no work or a lost device before any frame is made.
  if (!work || state->lost.load()) return false;
  std::unique_ptr<Frame> frame = newFrame();
  if (!frame) return false;
  // Nothing reads the screen reads of work that is never shown.
  std::vector<const RenderTarget*> screenReads;
  std::unique_ptr<FramePasses> passes = makeFramePasses(*this, *frame, compute(), screenReads);
  if (!passes) return false;
  work(*passes);
  // The passes are released before the frame is submitted. runNow blocks until the frame
  // completes, and it is true only when both submit and wait succeed.
  passes.reset();
  return frame->submit() && frame->wait();
}

// Needs both the device's ray query feature and an attached structure maker.
bool VulkanDeviceImpl::canTraceRays() const { return state->facts.rayQuery && structures() != nullptr; }

bool VulkanDeviceImpl::hasStencilExport() const { return state->facts.stencilExport.enabled; }

bool VulkanDeviceImpl::filtersFloat32() const {
  VkFormatProperties properties{};
  vkGetPhysicalDeviceFormatProperties(state->physicalDevice, VK_FORMAT_R32G32B32A32_SFLOAT, &properties);
  // Asks whether 32-bit float RGBA pictures in optimal tiling support linear filtering.
  return (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_SAMPLED_IMAGE_FILTER_LINEAR_BIT) != 0;
}

bool VulkanDeviceImpl::kernelsWrite(PixelFormat format) const { return detail::kernelsWrite(*state, format); }

std::shared_ptr<RayStructure> VulkanDeviceImpl::makeRayStructure(std::span<const float> points,
                                                                 std::span<const std::uint32_t> corners) {
  StructureMaker* maker = structures();
  if (!maker) {
    state->refuse(
        "Triangles for rays to meet were asked for, and this device makes none (no structure maker attached: "
        "VulkanDevice::attachStructures); the effect that asked goes without them.");
    return nullptr;
  }
  return maker->make(points, corners);
}

std::shared_ptr<TracedScene> VulkanDeviceImpl::makeTracedScene(std::size_t meshes) {
  StructureMaker* maker = structures();
  if (!maker) {
    state->refuse(
        "A ray-traced scene was asked for, and this device makes none (no structure maker attached: "
        "VulkanDevice::attachStructures); the effect that asked goes without it.");
    return nullptr;
  }
  return maker->makeScene(meshes);
}

const DeviceFacts& VulkanDeviceImpl::facts() const { return state->facts; }

std::unique_ptr<Frame> VulkanDeviceImpl::newFrame() { return vulkan::newFrame(*this); }

bool VulkanDeviceImpl::isLost() const { return state->lost.load(); }

std::uint64_t VulkanDeviceImpl::memoryFailures() const { return state->memoryFailures.load(); }

std::uint64_t VulkanDeviceImpl::driverFailures() const { return state->driverRefusals.load(); }

void VulkanDeviceImpl::attachCompute(ComputeDevice* compute) { compute_.exchange(compute); }

ComputeDevice* VulkanDeviceImpl::compute() const { return compute_.load(); }

void VulkanDeviceImpl::attachStructures(StructureMaker* structures) { structures_.exchange(structures); }

StructureMaker* VulkanDeviceImpl::structures() const { return structures_.load(); }

DeviceState& VulkanDeviceImpl::context() { return *state; }

VkDescriptorPool VulkanDeviceImpl::makeDescriptorPool() {
  {
    std::lock_guard lock(lendMutex_);
    // A free pool is reused when there is one; otherwise a new one is made outside the lock.
    if (!freePools_.empty()) {
      const VkDescriptorPool pool = freePools_.back();
      freePools_.pop_back();
      return pool;
    }
  }
  std::vector<VkDescriptorPoolSize> sizes{{VK_DESCRIPTOR_TYPE_STORAGE_BUFFER, 4096},
                                          {VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE, 4096},
                                          {VK_DESCRIPTOR_TYPE_SAMPLER, 2048},
                                          {VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT, 1024}};
  // Acceleration structure descriptors are asked for only on a device with ray queries.
  if (state->facts.rayQuery) sizes.push_back({VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR, 1024});
  auto info = vkRecord<VkDescriptorPoolCreateInfo>(VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO);
  info.maxSets = kPoolSets;
  info.poolSizeCount = static_cast<std::uint32_t>(sizes.size());
  info.pPoolSizes = sizes.data();
  VkDescriptorPool pool = VK_NULL_HANDLE;
  // A failed creation is reported through checkResult and answers VK_NULL_HANDLE.
  if (!state->checkResult(vkCreateDescriptorPool(state->device, &info, nullptr, &pool), "Making a descriptor pool")) {
    return VK_NULL_HANDLE;
  }
  return pool;
}

void VulkanDeviceImpl::returnDescriptorPool(VkDescriptorPool pool) {
  if (pool == VK_NULL_HANDLE) return;
  // Reset outside the lock, so the next frame it is lent to starts with no sets allocated.
  vkResetDescriptorPool(state->device, pool, 0);
  std::lock_guard lock(lendMutex_);
  freePools_.push_back(pool);
}

bool VulkanDeviceImpl::uniformMemory(UniformBlock& block) {
  {
    std::lock_guard lock(lendMutex_);
    if (!freeUniformBlocks_.empty()) {
      block = freeUniformBlocks_.back();
      freeUniformBlocks_.pop_back();
      // A reused block starts with nothing used; a fresh one starts zeroed and gets new upload
      // memory through makeBuffer, whose result is the answer.
      block.used = 0;
      return true;
    }
  }
  block = UniformBlock{};
  return state->makeBuffer(kUniformBlockBytes, VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, MemoryKind::Upload, block,
                           "Memory for a frame's uniform blocks");
}

PictureRecord* VulkanDeviceImpl::standInView() const { return standInView_.load(); }

bool VulkanDeviceImpl::formatFeatures(std::uint32_t format) {
  std::lock_guard lock(standInMutex_);
  const auto known = depthCompare_.find(format);
  if (known != depthCompare_.end()) return known->second;
  auto properties3 = vkRecord<VkFormatProperties3>(VK_STRUCTURE_TYPE_FORMAT_PROPERTIES_3);
  auto properties = vkRecord<VkFormatProperties2>(VK_STRUCTURE_TYPE_FORMAT_PROPERTIES_2);
  properties.pNext = &properties3;
  vkGetPhysicalDeviceFormatProperties2(state->physicalDevice, static_cast<VkFormat>(format), &properties);
  const bool compares =
      (properties3.optimalTilingFeatures & VK_FORMAT_FEATURE_2_SAMPLED_IMAGE_DEPTH_COMPARISON_BIT) != 0;
  // False answers are cached too, so each format is asked of the driver only once.
  depthCompare_.emplace(format, compares);
  return compares;
}

void VulkanDeviceImpl::returnUniformMemory(const UniformBlock& block) {
  std::lock_guard lock(lendMutex_);
  // used is left as it is here; uniformMemory clears it when the block is lent again.
  freeUniformBlocks_.push_back(block);
}

bool VulkanDeviceImpl::ensureStandIn() {
  std::lock_guard lock(standInMutex_);
  if (standIn_) return true;
  const std::array<std::byte, 8> zeros{};
  // A 1 by 1 RGBA16Float picture takes 8 bytes, four channels of two bytes each, all zero.
  standIn_ = upload(describePicture(1, 1, PixelFormat::RGBA16Float), zeros.data(), zeros.size(), 1);
  if (!standIn_) return false;
  const auto* view = dynamic_cast<const VulkanReadView*>(&standIn_->readView());
  // When the read view is of another class, the view stays null and the call still answers true.
  standInView_.store(view ? view->picture : nullptr);
  return true;
}

// fetch_add returns the count before it was raised, so the first number handed out is 1.
std::uint64_t VulkanDeviceImpl::nextPictureNumber() { return picturesMade_.fetch_add(1) + 1; }

}  // namespace lum::vulkan::detail
