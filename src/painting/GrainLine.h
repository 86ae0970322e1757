#pragma once
// The verbose line a painting writes every 10 seconds while it draws: the fewest rays a pixel of the lamp groups
// shown and the grain left in the picture they make at even weights, as a share of its brightness. The grain is
// measured a group a frame through the grain maps' tile map, read back once its frame is done.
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
// The grain and brightness of the picture the groups make at even weights, tile by tile from each group's tile
// map: the first `named` groups light the picture at different hours and are averaged, the others are added; the
// groups are traced apart, so their grains add as squares. An empty map counts nothing; a map of another size than
// the first one's counts its means in every tile.
GrainShare evenPictureShare(std::span<const std::vector<float>> groupTiles, int named);
// The grain over the brightness, in percent; 0 when nothing is bright.
double grainPercent(const GrainShare& picture);

class GrainLine {
 public:
  // One frame of drawing, `groups` the stop's lamp groups shown. Measures a group a frame once 10 seconds have
  // passed since the first frame or the last line, and writes the line when every group has been measured.
  void frame(RenderDevice& device, FramePasses& passes, const GrainPasses& grain,
             std::span<const std::unique_ptr<RaysBake>> groups, int namedGroups, float exposure,
             std::int32_t tileSide, const std::string& painting);

 private:
  static constexpr double kEvery = 10;
  double lastLine_ = -1;  // steady seconds of the first frame or the last line
  int measuring_ = -1;  // the group measured next, or -1 between lines
  std::shared_ptr<PixelsBack> pending_;
  std::array<std::vector<float>, 16> groups_{};  // each group's last tile map; a settled group keeps the one before
  GrainMaps maps_;
};

}  // namespace lum
