#pragma once
// What a lamp group's steering holds between frames: the picture (one texel a tile) its steered passes are traced
// by, whether it is steered now, the rays a pixel and picture size it was steered at (a picture grown or begun
// again is steered afresh), and the passes its steered passes were worth.
#include <cstdint>
#include <memory>

namespace lum {

class RenderTarget;

struct SteeringRecord {
  std::shared_ptr<RenderTarget> picture;
  bool steered = false;
  std::uint64_t raysWhenSteered = 0;
  double extraPasses = 0;
  std::uint32_t width = 0, height = 0;
};

}  // namespace lum
