#pragma once
// The verbose line a painting writes every 10 seconds while it draws: the fewest rays a pixel of the lamp groups
// shown and the grain left in the picture they show, as a share of its brightness. The grain is measured a group a
// frame through the grain maps' tile map, read back once its frame is done.
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "painting/GrainMaps.h"

namespace lum {

struct PixelsBack;

// The grain and brightness a tile map holds, each tile weighed by its pixels: `grain` in screen levels and
// `brightness` in the same levels (0..255).
struct GrainShare {
  double grain = 0;
  double brightness = 0;
  bool measured = false;
};
// The means over a tile map's texels (four floats each: mean grain, largest, pixel count, mean shown level).
GrainShare tileMapShare(std::span<const float> tiles);
// The groups' grain over their brightness, in percent: the picture at even weights; 0 when nothing is bright.
double grainPercent(std::span<const GrainShare> groups);

class GrainLine {
 public:
  // One frame of drawing, `groups` the stop's lamp groups shown. Measures a group a frame once 10 seconds have
  // passed since the first frame or the last line, and writes the line when every group has been measured.
  void frame(RenderDevice& device, FramePasses& passes, const GrainPasses& grain,
             std::span<const std::unique_ptr<RaysBake>> groups, float exposure, std::int32_t tileSide,
             const std::string& painting);

 private:
  static constexpr double kEvery = 10;
  double lastLine_ = -1;  // steady seconds of the first frame or the last line
  int measuring_ = -1;  // the group measured next, or -1 between lines
  std::shared_ptr<PixelsBack> pending_;
  std::array<GrainShare, 16> groups_{};  // each group's last measure; a settled group keeps the one before
  GrainMaps maps_;
};

}  // namespace lum
