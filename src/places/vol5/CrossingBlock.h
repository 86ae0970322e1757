#pragma once
// What the crossing's fullscreen pass reads each frame: the view from mostly overhead, 100 walker records with
// their poses, and which walkers stand in each unit cell of the ground; beside it, three lists a screen tile
// of the walkers whose figure (list 0) or shadow (lists 1 and 2, tight and wide) may reach the tile.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

struct CrossingBlock {
  static constexpr std::int32_t kColumns = 52, kRows = 19;
  static constexpr std::uint32_t kEmptyCell = 0x0FFFFFFFu;
  float aspect = 1;
  float zoom = 0.095f;
  float clock = 0;
  float walkersWritten = 0;
  std::array<float, 4> eye{};
  std::array<float, 4> horizontal{};
  std::array<float, 4> vertical{};
  std::array<float, 4> forward{};
  std::array<std::array<float, 32>, 100> walkers{};
  std::array<std::uint32_t, kColumns * kRows> cells{};
};
static_assert(sizeof(CrossingBlock) == 16832);

// The view part of the block for a picture of `aspect` and an eye `eyeDistance` from the street; the walkers
// empty and every cell free.
CrossingBlock crossingBlock(float aspect, double eyeDistance, double clock);

// The unit cell of a ground point, or -1 outside the 52 x 19 cells (x -9 .. 43, z -9 .. 10).
std::int32_t crossingCell(double x, double z);

class CrossingTiles {
 public:
  static constexpr std::int32_t kColumns = 64, kRows = 40, kTiles = kColumns * kRows;
  static constexpr std::size_t kWords = 3 * kTiles * 4;

  CrossingTiles();
  bool laidFor(const CrossingBlock& block) const { return block.aspect == aspect_ && block.zoom == zoom_; }
  void lay(const CrossingBlock& block);
  // Sets each walker's bit in every tile whose rectangle of a list holds its body point; answers the bits set.
  std::int32_t fill(const CrossingBlock& block, std::span<std::uint32_t> words) const;
  const std::array<float, 4>& rectangle(std::int32_t list, std::int32_t tile) const {
    return lists_[std::size_t(list)][std::size_t(tile)];
  }

 private:
  float aspect_ = -1, zoom_ = -1;
  std::array<std::vector<std::array<float, 4>>, 3> lists_;
};

}  // namespace lum
