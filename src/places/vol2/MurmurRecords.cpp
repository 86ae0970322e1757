/*
 * Sizes the flock's grid from the bird room and the aspect, and sizes the flock picture from the
 * drawing divisor.
 */
#include "places/vol2/MurmurRecords.h"

#include <algorithm>
#include <cmath>

namespace lum {

MurmurGrid murmurGrid(float aspect, std::uint32_t room) {
  MurmurGrid grid;
  grid.birdRadius = 0.006f * std::sqrt(150000.0f / float(std::max(room, 1u)));
  grid.halfWidth = std::max(aspect, 1.0f) * 1.05f * 3.6f;
  grid.cell = 3.5f * grid.birdRadius;
  const auto cellsOver = [&](float length) { return std::max(1u, std::uint32_t(std::ceil(length / grid.cell))); };
  grid.columns = cellsOver(2 * grid.halfWidth);
  grid.rows = cellsOver(2.1f);
  // E.g. 1,048,576 birds at aspect 16:9 give 1,693 × 265 cells, which exceeds the cap, so one 1.5×
  // enlargement gives 1,129 × 177.
  while (std::uint64_t{grid.columns} * grid.rows > MurmurGrid::kMostCells) {
    grid.cell *= 1.5f;
    grid.columns = cellsOver(2 * grid.halfWidth);
    grid.rows = cellsOver(2.1f);
  }
  return grid;
}

PixelSize flockPictureSize(PixelSize picture, std::uint32_t divisor) {
  // A divisor of 0 counts as 1.
  const std::uint32_t d = std::max(divisor, 1u);
  return {std::max(1u, (picture.width + 1) / d), std::max(1u, (picture.height + 1) / d)};
}

}  // namespace lum
