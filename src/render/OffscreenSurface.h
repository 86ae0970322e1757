#pragma once
// One offscreen colour target a place draws into before it is developed to the screen, kept while the size
// stays and remade when it changes.
#include <cstdint>
#include <memory>
#include <string_view>

#include "render/Resources.h"

namespace lum {

class RenderDevice;

class Surface {
 public:
  // `current` when it has exactly this size; otherwise a new RGBA16Float target of this size whose description
  // carries `usage` as its caller's first byte, or empty, with one log line, when the device refuses it (the
  // caller skips the frame). The caller keeps the answer in place of `current`, so the old target is let go
  // either way.
  static std::shared_ptr<RenderTarget> ensure(RenderDevice& device, const std::shared_ptr<RenderTarget>& current,
                                              std::uint32_t width, std::uint32_t height, std::uint8_t usage,
                                              std::string_view name);
};

}  // namespace lum
