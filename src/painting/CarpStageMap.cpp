/*
 * Marks moving shapes on a grid of 16-pixel tiles and gathers rectangles from it. Each stamp
 * converts places (half picture heights, centred, y up) to pixels and lowers every tile it touches
 * to its stage, so a tile keeps the lowest stage stamped on it until reset. appendRectangles scans
 * the grid row by row, carrying runs of equal tiles downward while a row repeats them exactly, and
 * rectangles wraps it with an overflow flag. The open and next run lists are member scratch space
 * that each gathering clears and reuses.
 */
#include "painting/CarpStageMap.h"

#include <algorithm>
#include <cmath>

namespace lum {
namespace {

// Half a tile's diagonal: a tile whose centre is this much further than the segment's reach may still touch it.
constexpr float kTileReach = 11.3152f;
// These extra pixels are added around both segments and boxes.
constexpr float kMargin = 3.0f;

float smoothstep(float u) {
  u = std::clamp(u, 0.0f, 1.0f);
  return u * u * (3 - 2 * u);
}

// The body's half-width along a streamer, in body widths: swelling behind the mouth, narrowing, flaring at the
// tail.
float bodyProfile(float t) {
  // Both branches give 0.055 at t = 0.88, so the profile is continuous. It is 0.125 at the mouth,
  // 0.195 at t = 0.28, narrows to 0.055, then flares to 0.165 at the tail.
  if (t < 0.88f) return 0.125f + 0.07f * smoothstep(t / 0.28f) - 0.14f * smoothstep((t - 0.3f) / 0.58f);
  return 0.055f + 0.11f * std::pow(smoothstep((t - 0.88f) / 0.12f), 0.7f);
}

// The reach of a body segment in body widths: the widest profile over it and its neighbours' halves, with room
// for the fins behind the head and the swell of the belly.
float segmentRadius(int i, float bodyWidth) {
  // Segment i spans t = i/24 to (i+1)/24. The profile is sampled at nine even steps from (i-1)/24
  // to (i+2)/24, clamped to the body, so the radius also covers the neighbouring segments.
  const float low = static_cast<float>(i - 1) / 24.0f, high = static_cast<float>(i + 2) / 24.0f;
  float d = 0.0f;
  for (int k = 0; k < 9; ++k) {
    d = std::max(d, bodyProfile(std::clamp(low + (high - low) * static_cast<float>(k) / 8.0f, 0.0f, 1.0f)));
  }
  float a = d + 0.02f;
  // Any segment overlapping t = 0.14 to 0.37 gets at least 0.39. Worked for i = 0: samples run
  // from t = 0 to 0.083, the widest is 0.140, and a = 0.160. Neither rule applies, so r = 0.184
  // body widths.
  if (a < 0.39f && low < 0.37f && high > 0.14f) a = 0.39f;
  // The belly rule applies only to segments that are still thin (a under 0.24) and overlap t =
  // 0.54 to 0.71. It swaps the 1.15 growth for a fixed 0.276.
  const float r = a < 0.24f && low < 0.71f && high > 0.54f ? 0.276f : 1.15f * a;
  return r * bodyWidth + 0.004f;
}

}  // namespace

// Tile counts round up, so a partial tile at the right or bottom edge is kept. For example, 1000
// pixels make 63 tiles.
CarpStageMap::CarpStageMap(std::uint32_t width, std::uint32_t height)
    : width_(std::max(1u, width)),
      height_(std::max(1u, height)),
      across_((width_ + kCarpTile - 1) / kCarpTile),
      down_((height_ + kCarpTile - 1) / kCarpTile),
      tiles_(std::size_t{across_} * down_, kCarpStill) {}

void CarpStageMap::reset(std::uint32_t width, std::uint32_t height) {
  width_ = std::max(1u, width);
  height_ = std::max(1u, height);
  across_ = (width_ + kCarpTile - 1) / kCarpTile;
  down_ = (height_ + kCarpTile - 1) / kCarpTile;
  // assign reuses the vector's storage whenever the new tile count fits.
  tiles_.assign(std::size_t{across_} * down_, kCarpStill);
}

std::array<float, 2> CarpStageMap::pixels(float x, float y) const {
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  // Both axes scale by half the height, so places stay square. In a 1920 by 1080 picture, place
  // (1, 0) lands on pixel (1500, 540) and (0, 1) on (960, 0).
  return {w / 2 + x * h / 2, h / 2 - y * h / 2};
}

void CarpStageMap::mark(std::uint32_t row, std::uint32_t column, std::uint8_t stage) {
  std::uint8_t& t = tiles_[row * across_ + column];
  // Keeping the minimum lets the lowest stage win, and any stage below 255 overrides still.
  t = std::min(t, stage);
}

void CarpStageMap::stampSegment(float x0, float y0, float x1, float y1, float radius, std::uint8_t stage) {
  // A negative radius stamps nothing.
  if (radius < 0.0f) return;
  const std::array<float, 2> a = pixels(x0, y0), b = pixels(x1, y1);
  const float reach = radius * static_cast<float>(height_) / 2 + kMargin + kTileReach;
  const float left = std::min(a[0], b[0]) - reach, right = std::max(a[0], b[0]) + reach;
  const float top = std::min(a[1], b[1]) - reach, bottom = std::max(a[1], b[1]) + reach;
  // Segments whose grown bounds lie wholly outside the picture are skipped before any tile is
  // tested.
  if (right < 0 || bottom < 0 || left > static_cast<float>(width_) || top > static_cast<float>(height_)) return;
  const float dx = b[0] - a[0], dy = b[1] - a[1], lengthSquared = dx * dx + dy * dy;
  // Tile centres sit at 16j + 8. first gives the index whose centre lies at most one tile before
  // v, clamped at 0, and both loops stop one tile past the far bound or at the grid edge.
  const auto first = [](float v) { return static_cast<std::uint32_t>(std::max(0.0f, std::floor((v - 8) / 16))); };
  for (std::uint32_t i = first(top); i < down_ && 16.0f * i + 8 <= bottom + 16; ++i) {
    for (std::uint32_t j = first(left); j < across_ && 16.0f * j + 8 <= right + 16; ++j) {
      const float cx = 16.0f * j + 8, cy = 16.0f * i + 8;
      // t projects the tile centre onto the segment and is clamped to its ends, so distances are
      // measured to the nearest point of the segment. A zero-length segment measures from its
      // first point.
      const float t = lengthSquared > 0 ? std::clamp(((cx - a[0]) * dx + (cy - a[1]) * dy) / lengthSquared, 0.0f, 1.0f)
                                        : 0.0f;
      if (std::hypot(cx - a[0] - t * dx, cy - a[1] - t * dy) <= reach) mark(i, j, stage);
    }
  }
}

void CarpStageMap::stampBox(float x0, float y0, float x1, float y1, std::uint8_t stage) {
  const std::array<float, 2> a = pixels(x0, y0), b = pixels(x1, y1);
  const float left = std::min(a[0], b[0]) - kMargin, right = std::max(a[0], b[0]) + kMargin;
  const float top = std::min(a[1], b[1]) - kMargin, bottom = std::max(a[1], b[1]) + kMargin;
  if (right < 0 || bottom < 0 || left >= static_cast<float>(width_) || top >= static_cast<float>(height_)) return;
  const auto tileOf = [](float v, std::uint32_t count) {
    // Bounds outside the picture clamp to the first or last tile, so a box overhanging an edge
    // marks the edge tiles.
    return std::min(count - 1, static_cast<std::uint32_t>(std::max(0.0f, v) / kCarpTile));
  };
  for (std::uint32_t i = tileOf(top, down_); i <= tileOf(bottom, down_); ++i) {
    for (std::uint32_t j = tileOf(left, across_); j <= tileOf(right, across_); ++j) mark(i, j, stage);
  }
}

void CarpStageMap::stampStreamer(std::span<const float> outline, std::uint8_t stage) {
  // The y values reach index 57, so fewer than 58 floats stamp nothing.
  if (outline.size() < 58) return;
  const float bodyWidth = outline[4];
  // Segment i joins point i to point i + 1, and its radius comes from the body width at element 4.
  for (int i = 0; i < 24; ++i) {
    stampSegment(outline[8 + i], outline[33 + i], outline[9 + i], outline[34 + i], segmentRadius(i, bodyWidth),
                 stage);
  }
}

CarpStageRects CarpStageMap::rectangles(std::uint8_t value) const {
  CarpStageRects out;
  out.areaShare = appendRectangles(value, out.rects);
  // On overflow the returned rects are empty, the share is 0, and the flag is set.
  if (out.areaShare < 0.0) {
    out.areaShare = 0.0;
    out.overflow = true;
  }
  return out;
}

double CarpStageMap::appendRectangles(std::uint8_t value, std::vector<std::array<float, 4>>& out) const {
  const std::size_t start = out.size();
  double area = 0.0;
  // A rectangle spans from the run's first row up to endRow, exclusive. Its right and bottom edges
  // are clipped to the picture. For example, in 1000 pixels a run ending at tile 62 reaches 1008,
  // clipped to 1000.
  const auto close = [&](const OpenRun& o, std::uint32_t endRow) {
    const std::array<float, 4> r{static_cast<float>(16 * o.from), static_cast<float>(16 * o.firstRow),
                                 static_cast<float>(std::min(width_, 16 * (o.to + 1))),
                                 static_cast<float>(std::min(height_, 16 * endRow))};
    out.push_back(r);
    area += static_cast<double>(r[2] - r[0]) * static_cast<double>(r[3] - r[1]);
  };
  // open_ holds the previous row's runs from left to right, each with the row where it began.
  open_.clear();
  for (std::uint32_t row = 0; row < down_; ++row) {
    std::size_t walk = 0;
    next_.clear();
    for (std::uint32_t k = 0; k < across_;) {
      if (tile(row, k) != value) {
        ++k;
        continue;
      }
      std::uint32_t d = k;
      while (d + 1 < across_ && tile(row, d + 1) == value) ++d;
      while (walk < open_.size() && open_[walk].to < k) close(open_[walk++], row);
      // Only a run with exactly the same ends continues downward. A partly overlapping run starts
      // a new rectangle here, and the old one is closed later in this row.
      if (walk < open_.size() && open_[walk].from == k && open_[walk].to == d) {
        next_.push_back(open_[walk++]);
      } else {
        next_.push_back({k, d, row});
      }
      k = d + 1;
    }
    while (walk < open_.size()) close(open_[walk++], row);
    open_.swap(next_);
  }
  // Runs still open after the last row close at the bottom edge.
  for (const OpenRun& o : open_) close(o, down_);
  // More than 4096 rectangles removes everything this call appended.
  if (out.size() - start > kCarpMostRects) {
    out.resize(start);
    return -1.0;
  }
  // The covered area is divided by the whole picture's pixels. Edge clipping keeps the share at
  // most 1.
  return area / (static_cast<double>(width_) * height_);
}

}  // namespace lum
