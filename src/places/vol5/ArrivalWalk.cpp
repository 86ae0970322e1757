/*
 * Sizes the walk kernel's groups and records the one-thread kernel that writes the walk's indirect
 * group counts from the listed pixel count.
 */
#include "places/vol5/ArrivalWalk.h"

#include <algorithm>

#include "render/KernelScope.h"

namespace lum {

namespace {
constexpr std::uint32_t kMostWalkThreads = 256;
constexpr std::uint32_t kListIndex = 11, kCapacityIndex = 12, kThreadsIndex = 13;
}  // namespace

std::uint32_t arrivalWalkThreads(std::uint32_t executionWidth, std::uint32_t mostThreads) {
  const std::uint32_t a = std::max(executionWidth, 1u);
  const std::uint32_t c = std::min(mostThreads, kMostWalkThreads);
  // With width 32 and most 100, c is 100 and 100 - 4 = 96. When c is below one width, one whole
  // width is used anyway.
  return std::max(a, c - c % a);
}

void arrivalDispatchReady(KernelScope& scope, const std::shared_ptr<KernelPipeline>& ready,
                          const std::shared_ptr<Buffer>& pixelList, std::uint32_t capacity, std::uint32_t walkThreads) {
  scope.setPipeline(ready);
  scope.setBuffer(pixelList, kListIndex);
  scope.setBytes(&capacity, sizeof capacity, kCapacityIndex);
  scope.setBytes(&walkThreads, sizeof walkThreads, kThreadsIndex);
  // A single group of a single thread is enough to turn the count into group counts.
  scope.dispatchThreadgroups({1, 1, 1}, {1, 1, 1});
}

}  // namespace lum
