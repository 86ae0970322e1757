#pragma once
// The output pass drawn into a screen of our own instead of a swap-chain image: for the tools and benchmarks
// that run the program's frames without a window, so that what they read back is exactly what the presenter
// would have shown (linear Display P3 converted to sRGB-encoded 8-bit BGRA, the picture fitted to the screen).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "render/Geometry.h"
#include "render/RenderDevice.h"
#include "render/vulkan/ReadBack.h"

namespace lum::vulkan {

class Frame;

namespace detail {
class OutputPipelines;
}

class OffscreenOutput {
 public:
  // Registers the output pass's built-in shaders with the device and makes its pipeline; empty, with `why`,
  // when the device refuses either.
  static std::unique_ptr<OffscreenOutput> make(RenderDevice& device, std::string& why);
  ~OffscreenOutput();

  // Adds the output pass drawing `picture` (may be empty: the screen is only cleared) onto a screen of
  // `screen` pixels, made anew when the size changes; with `grab`, the screen is read back after the pass and
  // the answer is filled when the frame completes. False, with `why`, when the screen cannot be made.
  bool add(Frame& frame, const std::shared_ptr<RenderTarget>& picture, PixelSize screen,
           std::shared_ptr<ReadBack>* grab, std::string& why);

 private:
  OffscreenOutput(RenderDevice& device, std::unique_ptr<detail::OutputPipelines> pipelines);

  RenderDevice& device_;
  std::unique_ptr<detail::OutputPipelines> pipelines_;
  std::shared_ptr<RenderTarget> screen_;
  PixelSize size_;
};

// A read-back screen's 8-bit BGRA rows as tightly packed RGBA rows, top row first; empty when the read-back
// is not ready or is not of 8-bit BGRA pixels.
std::vector<std::byte> rgbaRows(const ReadBack& grab);

}  // namespace lum::vulkan
