#pragma once
// Depth compare, depth write and stencil settings as the pass encoder reads them. Compare functions and stencil
// operations are numbered as Vulkan numbers them.
#include <cstdint>

#include "render/Resources.h"

namespace lum::vulkan::detail {

class VulkanDepthState final : public DepthState {
 public:
  // 1: the depth test uses `compare`; 0: every fragment passes.
  std::uint8_t compares = 0;
  std::uint8_t writes = 0;
  std::uint32_t compare = 3;
  // Simple stencil use: 0 none, 1 mark, 2 test.
  std::uint32_t stencilMode = 0;
  // 1 when made from a full description.
  std::uint8_t fullStencil = 0;
  std::uint32_t stencilCompare = 7;
  std::uint32_t stencilFail = 0;
  std::uint32_t depthFail = 0;
  std::uint32_t stencilPass = 0;
  std::uint8_t stencilReadMask = 255;
  std::uint8_t stencilWriteMask = 255;
};

}  // namespace lum::vulkan::detail
