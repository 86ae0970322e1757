#pragma once
// A slideshow for the tests of places that show the user's pictures: two plain pictures, the current one and
// one coming in at a fade the test sets.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "render/PixelFormat.h"
#include "render/RenderDevice.h"
#include "render/TextureDescription.h"
#include "win/PhotoSlideshow.h"

namespace lum::testing {

class TwoPictures final : public PhotoSlideshow {
 public:
  void advance(double seconds) override { advanced += seconds; }
  bool ready() const override { return true; }
  std::uint32_t generation() const override { return 1; }
  void step(std::int32_t) override {}
  std::string pathAt(std::int64_t) const override { return {}; }
  void nudge(std::int32_t) override {}
  bool drop(std::int32_t) override { return false; }
  SlideshowFrame frame() const override {
    SlideshowFrame frame;
    frame.current = current;
    frame.incoming = incoming;
    frame.fade = fade;
    frame.age = 3;
    frame.fadeSeconds = 2.5;
    return frame;
  }

  // A plain 2 by 2 picture of one 8-bit sRGB colour.
  static std::shared_ptr<Texture> plain(RenderDevice& device, std::uint8_t red, std::uint8_t green,
                                        std::uint8_t blue) {
    const std::uint8_t texel[16] = {red, green, blue, 255, red, green, blue, 255,
                                    red, green, blue, 255, red, green, blue, 255};
    return device.createTexture(describePicture(2, 2, PixelFormat::RGBA8sRGB), texel, 8);
  }

  // A 2 by 2 picture of two 8-bit sRGB colours, `top` over `bottom`, its rows stored from the bottom up as the
  // slideshow's decoded pictures are.
  static std::shared_ptr<Texture> twoBands(RenderDevice& device, const std::array<std::uint8_t, 3>& top,
                                           const std::array<std::uint8_t, 3>& bottom) {
    std::array<std::uint8_t, 16> texels{};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::array<std::uint8_t, 3>& colour = i < 2 ? bottom : top;
      std::copy(colour.begin(), colour.end(), texels.begin() + std::ptrdiff_t(4 * i));
      texels[4 * i + 3] = 255;
    }
    return device.createTexture(describePicture(2, 2, PixelFormat::RGBA8sRGB), texels.data(), 8);
  }

  std::shared_ptr<Texture> current, incoming;
  float fade = 0;
  double advanced = 0;
};

}  // namespace lum::testing
