#include "places/common/KernelGroupWidth.h"

#include <algorithm>

#include "render/Resources.h"

namespace lum {

// Example: an execution width of 32 and a group limit of 1000 give 31 × 32 = 992.
std::uint32_t kernelGroupWidth(const KernelPipeline* kernel) {
  if (!kernel) return 1;
  const std::uint32_t width = std::max(kernel->threadExecutionWidth(), 1u);
  // When the limit is below the width, the width itself is used. A reported width of 0 counts as
  // 1.
  const std::uint32_t largest = std::max(width, kernel->maxThreadsPerGroup());
  return largest / width * width;
}

}  // namespace lum
