#include "render/vulkan/FreedMemory.h"

#include <malloc.h>

namespace lum::vulkan::detail {

void handBackFreedMemory(bool processorDevice) {
  if (processorDevice) malloc_trim(0);
}

}  // namespace lum::vulkan::detail
