/*
 * Clips rectangles to a picture and counts the dispatch groups that cover a thread grid. Both do
 * their sums in 64 bits and narrow back to 32 only after the result fits.
 */
#include "render/Geometry.h"

#include <algorithm>

namespace lum {
namespace {

std::uint32_t groupsOnSide(std::uint32_t threads, std::uint32_t group) {
  if (group == 0) return 0;
  // Rounds up in 64 bits, so threads near the 32-bit top do not wrap: 10 threads in groups of 4
  // give (10 + 3) / 4 = 3.
  return static_cast<std::uint32_t>((std::uint64_t{threads} + group - 1) / group);
}

}  // namespace

PixelRect clipRect(const PixelRect& rect, PixelSize size) {
  const std::uint64_t right = std::min<std::uint64_t>(rect.right(), size.width);
  const std::uint64_t bottom = std::min<std::uint64_t>(rect.bottom(), size.height);
  // A rectangle that starts on or past the right or bottom edge has nothing inside, so it gives
  // all-zero sides.
  if (rect.x >= right || rect.y >= bottom) return {};
  return {rect.x, rect.y, static_cast<std::uint32_t>(right - rect.x), static_cast<std::uint32_t>(bottom - rect.y)};
}

GridSize groupsCovering(GridSize threads, GridSize group) {
  return {groupsOnSide(threads.x, group.x), groupsOnSide(threads.y, group.y), groupsOnSide(threads.z, group.z)};
}

}  // namespace lum
