// The kernel scope's three dispatches: each is counted, checked, and recorded only after the dispatch check
// bound its resources and its pipeline.
#include <limits>

#include "render/vulkan/ComputeDeviceShared.h"
#include "render/vulkan/DispatchScope.h"
#include "render/vulkan/StorageBuffers.h"

namespace lum::vulkan {
namespace {

// Builds the "x by y by z" text that refusal messages use to name a grid.
std::string gridText(GridSize g) {
  return std::to_string(g.x) + " by " + std::to_string(g.y) + " by " + std::to_string(g.z);
}

// Rounds the division up without forming threads + group - 1, which could wrap near the 32-bit
// limit. For example, 100 threads in groups of 32 give 3 + 1 = 4 groups.
std::uint32_t groupsFor(std::uint32_t threads, std::uint32_t group) {
  return threads / group + (threads % group != 0 ? 1 : 0);
}

// A thread extent that does not fit 32 bits is pushed as the largest count.
std::uint32_t extent(std::uint32_t groups, std::uint32_t group) {
  // The product is taken in 64 bits so that an oversized extent can be seen and clamped. For
  // example, 65535 groups of 1024 give 67,107,840, which fits, while 2^22 groups of 2048 do not
  // and are pushed as 0xFFFFFFFF.
  const std::uint64_t threads = std::uint64_t{groups} * group;
  return threads > std::numeric_limits<std::uint32_t>::max() ? 0xFFFFFFFFu : static_cast<std::uint32_t>(threads);
}

}  // namespace

// Converts a thread grid into group counts for each axis and checks each count against the
// per-axis maximum in `most`. A zero group axis is refused as a kernel fault. An empty thread grid
// is accepted, with its counts left as GridGroups defaults them. Only the first axis over its
// limit is named in the reason.
GridGroups groupsForGrid(GridSize threads, GridSize group, const std::array<std::uint32_t, 3>& most) {
  GridGroups result;
  if (group.x == 0 || group.y == 0 || group.z == 0) {
    result.reason = "a kernel's group of " + gridText(group) + " threads holds none; its [numthreads] is wrong";
    return result;
  }
  result.ok = true;
  if (threads.x == 0 || threads.y == 0 || threads.z == 0) return result;
  const std::array<std::uint32_t, 3> counts{groupsFor(threads.x, group.x), groupsFor(threads.y, group.y),
                                            groupsFor(threads.z, group.z)};
  static constexpr std::array<const char*, 3> kWords{"across", "down", "deep"};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    if (counts[axis] <= most[axis]) continue;
    result.ok = false;
    result.reason = "a grid of " + gridText(threads) + " threads needs " + std::to_string(counts[axis]) + " groups " +
                    kWords[axis] + ", and these graphics take at most " + std::to_string(most[axis]);
    return result;
  }
  result.x = counts[0];
  result.y = counts[1];
  result.z = counts[2];
  return result;
}

namespace detail {

// Every dispatch calls this first. The count rises before anything is checked, so dispatches
// refused later are counted too.
bool VulkanComputeScope::pipelineSet(const char* operation) {
  ++dispatchCount_;
  if (pipeline_) return true;
  refuse(std::string(operation) + " with no kernel's pipeline set");
  return false;
}

void VulkanComputeScope::pushGrid(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  // A kernel that does not read the grid gets no push constants at all.
  if (!pipeline_->usesGrid) return;
  // The three extents are followed by a zero fourth word.
  const std::array<std::uint32_t, 4> grid{x, y, z, 0};
  vkCmdPushConstants(commands_, pipeline_->pipelineLayout, VK_SHADER_STAGE_COMPUTE_BIT, 0, kKernelGridBytes,
                     grid.data());
}

void VulkanComputeScope::noteWrites() {
  // Runs only after the dispatch is recorded, and hands the device each buffer on this dispatch's
  // written list.
  for (TrackedBuffer* buffer : *writtenThisDispatch_) device_.track(buffer);
}

void VulkanComputeScope::dispatchThreads(GridSize threads) {
  if (!pipelineSet("dispatchThreads")) return;
  const GridGroups groups = groupsForGrid(threads, pipeline_->groupSize(), shared_->facts.maxGroupCount);
  if (!groups.ok) {
    refuse("dispatchThreads of '" + pipeline_->name() + "' was refused: " + groups.reason);
    return;
  }
  // When any axis is empty there is nothing to run, so nothing is bound or recorded and nothing is
  // refused.
  if (std::uint64_t{groups.x} * groups.y * groups.z == 0) return;
  if (!prepareDispatch("dispatchThreads", nullptr)) return;
  // The kernel is given the thread extent that was asked for, not one rounded to whole groups, so
  // it can skip threads past the edge. For example, 100 threads in groups of 32 record 4 groups
  // but push 100.
  pushGrid(threads.x, threads.y, threads.z);
  vkCmdDispatch(commands_, groups.x, groups.y, groups.z);
  noteWrites();
}

void VulkanComputeScope::dispatchThreadgroups(GridSize groups) {
  if (!pipelineSet("dispatchThreadgroups")) return;
  const std::array<std::uint32_t, 3>& most = shared_->facts.maxGroupCount;
  if (groups.x > most[0] || groups.y > most[1] || groups.z > most[2]) {
    refuse("dispatchThreadgroups of '" + pipeline_->name() + "' asked for " + gridText(groups) +
           " groups, more than these graphics run");
    return;
  }
  if (groups.count() == 0) return;
  if (!prepareDispatch("dispatchThreadgroups", nullptr)) return;
  const GridSize group = pipeline_->groupSize();
  // Here the kernel sees whole groups, so each extent is the group count times the group size,
  // clamped to 32 bits.
  pushGrid(extent(groups.x, group.x), extent(groups.y, group.y), extent(groups.z, group.z));
  vkCmdDispatch(commands_, groups.x, groups.y, groups.z);
  noteWrites();
}

void VulkanComputeScope::dispatchThreadgroupsIndirect(const std::shared_ptr<Buffer>& arguments,
                                                      std::uint64_t offset) {
  if (!pipelineSet("dispatchThreadgroupsIndirect")) return;
  auto* storage = dynamic_cast<VulkanStorageBuffer*>(arguments.get());
  if (storage == nullptr) {
    refuse("dispatchThreadgroupsIndirect of '" + pipeline_->name() +
           "' was given a buffer that is not a storage buffer (ComputeDevice::createStorageBuffer); the groups must "
           "come from one a kernel wrote");
    return;
  }
  // The three 32-bit counts must fit inside the buffer at a 4-byte step. For example, in a 16-byte
  // buffer offset 4 passes (16 ≤ 16), while offset 8 is refused (20 > 16).
  if (offset % 4 != 0 || offset + 12 > storage->size()) {
    refuse("dispatchThreadgroupsIndirect of '" + pipeline_->name() + "' read its groups at byte " +
           std::to_string(offset) + " of a buffer of " + std::to_string(storage->size()) +
           " bytes; three 32-bit counts must lie whole inside it, at a multiple of 4");
    return;
  }
  // Keeps the argument buffer with the frame's recording, even if the preparation that follows
  // refuses.
  recorder_.keepShared(arguments);
  if (!prepareDispatch("dispatchThreadgroupsIndirect", storage)) return;
  // The counts live in the buffer and are unknown while recording, so every extent is pushed as
  // the largest count.
  pushGrid(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
  vkCmdDispatchIndirect(commands_, storage->buffer(), offset);
  noteWrites();
}

}  // namespace detail
}  // namespace lum::vulkan
