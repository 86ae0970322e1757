/*
 * Works out the crossing's view block and, for a 64 x 40 grid of screen tiles, which walkers each
 * tile must consider. crossingBlock builds the view axes from aspect, eye distance and clock.
 * CrossingTiles::lay casts each tile's four corner rays onto the ground and roof planes to get one
 * rectangle per list; it must run again whenever laidFor reports a different aspect or zoom.
 * CrossingTiles::fill then takes the walkers already written into the block's cells and sets one
 * bit per walker in every tile rectangle that holds its point.
 */
#include "places/vol5/CrossingBlock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace lum {
namespace {

constexpr double kWide = 16.0 / 9.0;
constexpr float kRoof = 3.675f;
constexpr float kMargin = 1.34f;
constexpr float kFar = 1e9f;
// The shadows fall away from the light at (0, 46.95, -19.93).
constexpr float kLightHeight = 46.95f, kLightZ = -19.93f;

// Half the picture's height as a slope, found from its aspect. It is 0.095 at 16:9, and narrower
// pictures widen it by up to 1.34 times (a = 1 gives 0.1273). Past twice 16:9 it starts from
// 0.33777776 / a, and every aspect wider than 16:9 is then corrected through q: for a = 2.5, q =
// 0.09367, a q = 0.2342, k = 0.09367 / sqrt(0.9452) = 0.0963.
double zoomFor(double a) {
  double k = 0.095;
  if (a < kWide) k = 0.095 * std::min(kWide / a, 1.34);
  if (a > 2 * kWide) k = 0.33777776 / a;
  if (a > kWide) {
    const double q = k / 1.0141615;
    k = q / std::sqrt(std::max(0.25, 1 - a * a * q * q));
  }
  return k;
}

using Ray = std::array<float, 3>;

// Bounding rectangle {min x, min z, max x, max z} of the first count points; with count 0 it stays
// inverted and holds nothing.
std::array<float, 4> box(const std::array<std::array<float, 2>, 8>& points, std::size_t count) {
  std::array<float, 4> b{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                         std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
  for (std::size_t i = 0; i < count; ++i) {
    b = {std::min(b[0], points[i][0]), std::min(b[1], points[i][1]), std::max(b[2], points[i][0]),
         std::max(b[3], points[i][1])};
  }
  return b;
}

// Points up to 1.34 outside a rectangle still count as inside it.
std::array<float, 4> widened(const std::array<float, 4>& b) {
  return {b[0] - kMargin, b[1] - kMargin, b[2] + kMargin, b[3] + kMargin};
}

float orZero(float v) { return std::isnan(v) ? 0.0f : v; }

// The ground box stretched toward where the figures' shadows fall, by `reach` beyond the shadow's own slope.
std::array<float, 4> shadowed(const std::array<float, 4>& ground, float reach) {
  std::array<float, 4> r{};
  for (std::size_t axis = 0; axis < 2; ++axis) {
    // The light stands at x = 0, z = -19.93, so on z the distance from under the light is z +
    // 19.93; divided by the light's height it gives how far a shadow slides per unit of height.
    const float lift = axis == 0 ? 0.0f : -kLightZ;
    const float s0 = std::min(0.0f, orZero((ground[axis] + lift) / kLightHeight - reach));
    const float s1 = std::max(0.0f, orZero((ground[axis + 2] + lift) / kLightHeight + reach));
    // s0 and s1 only ever push outward. Example with reach 0.06 and ground min x = -10: s0 =
    // -10/46.95 - 0.06 = -0.273, so the edge moves 3.675 x 0.273 = 1.0 further out before the
    // margin.
    r[axis] = ground[axis] + kRoof * s0;
    r[axis + 2] = ground[axis + 2] + kRoof * s1;
  }
  return widened(r);
}

}  // namespace

CrossingBlock crossingBlock(float aspect, double eyeDistance, double clock) {
  CrossingBlock block;
  // A NaN, zero or negative aspect falls back to 0.1.
  const float a = std::isfinite(aspect) && aspect > 0.1f ? aspect : 0.1f;
  const double k = zoomFor(a);
  const double d = std::isfinite(eyeDistance) ? std::clamp(eyeDistance, 8.0, 400.0) : 56.0;
  const double theta = std::numbers::pi / 2 - std::atan(a * k);
  // fmod of an infinite clock is NaN, which becomes 0 below; finite clocks stay under 4096.
  const double c = std::fmod(clock, 4096.0);
  block.aspect = a;
  block.zoom = float(k);
  block.clock = std::isfinite(c) ? float(c) : 0.0f;
  block.eye = {-7.61f, float(d), 0, 0};
  // The screen's vertical is z, and horizontal and forward turn together in the x-y plane;
  // forward's y part is -sin theta, so the view looks down, more steeply as a k shrinks.
  block.horizontal = {float(std::sin(theta)), float(std::cos(theta)), 0, 0};
  block.vertical = {0, 0, 1, 0};
  block.forward = {float(std::cos(theta)), float(-std::sin(theta)), 0, 0};
  // Every walker record starts parked far off the ground's cells.
  for (auto& record : block.walkers) record = {-10000, -10000, 1, 0};
  block.cells.fill(CrossingBlock::kEmptyCell);
  return block;
}

std::int32_t crossingCell(double x, double z) {
  if (!std::isfinite(x) || !std::isfinite(z)) return -1;
  // Cells are one unit wide from -9 on both axes: x = 0, z = 0 gives column 9, row 9, cell 9 x 52
  // + 9 = 477.
  const double column = std::floor(x + 9), row = std::floor(z + 9);
  if (column < 0 || column >= CrossingBlock::kColumns || row < 0 || row >= CrossingBlock::kRows) return -1;
  return std::int32_t(row) * CrossingBlock::kColumns + std::int32_t(column);
}

CrossingTiles::CrossingTiles() {
  for (auto& list : lists_) list.resize(kTiles);
}

// Recording aspect and zoom first is what lets laidFor skip later lays for the same view.
void CrossingTiles::lay(const CrossingBlock& block) {
  aspect_ = block.aspect;
  zoom_ = block.zoom;
  const float k = block.zoom, a = block.aspect;
  const std::array<float, 3> eye{block.eye[0], block.eye[1], block.eye[2]};
  for (std::int32_t tile = 0; tile < kTiles; ++tile) {
    const std::int32_t n = tile % kColumns, m = tile / kColumns;
    std::array<std::array<float, 2>, 8> points{};
    bool down = true;
    for (std::size_t corner = 0; corner < 4; ++corner) {
      // Corner bit 0 picks the tile's right edge and bit 1 its lower edge; u and v run 0 to 1
      // across the picture, with v = 0 at the top.
      const float u = float(n + std::int32_t(corner & 1)) / kColumns;
      const float v = float(m + std::int32_t(corner >> 1)) / kRows;
      Ray ray;
      for (std::size_t i = 0; i < 3; ++i) {
        ray[i] = block.forward[i] + block.horizontal[i] * (2 * u - 1) * k * a + block.vertical[i] * (1 - 2 * v) * k;
      }
      // A corner ray that does not point down, or is NaN, never meets the ground, so the tile gets
      // an endless rectangle in every list.
      if (!(ray[1] < -0.0001f)) {
        down = false;
        break;
      }
      // Points 0 to 3 are the ground hits (y = 0) and points 4 to 7 the roof-height hits, each as
      // x and z.
      const float toGround = -eye[1] / ray[1], toRoof = (kRoof - eye[1]) / ray[1];
      points[corner] = {eye[0] + toGround * ray[0], eye[2] + toGround * ray[2]};
      points[corner + 4] = {eye[0] + toRoof * ray[0], eye[2] + toRoof * ray[2]};
    }
    if (!down) {
      for (auto& list : lists_) list[std::size_t(tile)] = {-kFar, -kFar, kFar, kFar};
      continue;
    }
    const std::array<float, 4> ground = box(points, 4);
    // List 0 spans ground and roof hits, so a figure up to roof height is caught; lists 1 and 2
    // stretch the ground box by shadow reaches 0.06 and 0.55.
    lists_[0][std::size_t(tile)] = widened(box(points, 8));
    lists_[1][std::size_t(tile)] = shadowed(ground, 0.06f);
    lists_[2][std::size_t(tile)] = shadowed(ground, 0.55f);
  }
}

std::int32_t CrossingTiles::fill(const CrossingBlock& block, std::span<std::uint32_t> words) const {
  // Words are cleared before any check, so a short span or unlaid lists leave every tile listing
  // nobody.
  std::fill(words.begin(), words.end(), 0u);
  if (words.size() < kWords) return 0;
  for (const auto& list : lists_) {
    if (list.size() != std::size_t(kTiles)) return 0;
  }
  std::array<std::int32_t, 100> gathered{};
  std::size_t count = 0;
  for (std::uint32_t cell : block.cells) {
    for (std::uint32_t slot = 0; slot < 4 && count < gathered.size(); ++slot) {
      // A cell packs up to four 7-bit walker indices from its low bits, and 127 ends it, so
      // kEmptyCell adds nothing; indices 100 to 126 are skipped, and at most 100 are gathered.
      const std::uint32_t index = cell >> (7 * slot) & 127u;
      if (index == 127u) break;
      if (index < 100) gathered[count++] = std::int32_t(index);
    }
  }
  std::int32_t set = 0;
  for (std::size_t list = 0; list < 3; ++list) {
    for (std::int32_t tile = 0; tile < kTiles; ++tile) {
      const std::array<float, 4>& r = lists_[list][std::size_t(tile)];
      // Words run list by list, then tile by tile, four words (128 bits) a tile; walker 70 sets
      // bit 6 of the tile's word 2.
      std::uint32_t* entry = &words[(list * kTiles + std::size_t(tile)) * 4];
      for (std::size_t g = 0; g < count; ++g) {
        const std::int32_t walker = gathered[g];
        const float x = block.walkers[std::size_t(walker)][0], z = block.walkers[std::size_t(walker)][1];
        if (x < r[0] || x > r[2] || z < r[1] || z > r[3]) continue;
        entry[walker / 32] |= 1u << (walker % 32);
        ++set;
      }
    }
  }
  return set;
}

}  // namespace lum
