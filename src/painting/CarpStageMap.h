#pragma once
// Where the carp print's moving things are this frame, in tiles of 16 by 16 pixels: each tile keeps the lowest
// stage (0 to 3) of the things marked on it, or 255 where nothing moves, and the map turns into lists of
// rectangles, one for the still tiles and one for each stage, so that only what moves is drawn again.
// Places are in half picture heights, centred, y up.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace lum {

inline constexpr std::uint32_t kCarpTile = 16;
inline constexpr std::uint8_t kCarpStill = 255;
inline constexpr std::size_t kCarpMostRects = 4096;

struct CarpStageRects {
  std::vector<std::array<float, 4>> rects;  // x0, y0, x1, y1 in pixels
  double areaShare = 0.0;
  bool overflow = false;
};

class CarpStageMap {
 public:
  // A map of a picture `width` by `height` pixels (each at least 1) with every tile still.
  CarpStageMap(std::uint32_t width, std::uint32_t height);

  // Every tile whose centre lies within the segment's radius (in places) plus a margin of pixels.
  void stampSegment(float x0, float y0, float x1, float y1, float radius, std::uint8_t stage);
  // Every tile the box overlaps, grown by 3 pixels.
  void stampBox(float x0, float y0, float x1, float y1, std::uint8_t stage);
  // A carp streamer's body: its 24 segments, each as wide as the body there. `outline` holds the body width at
  // element 4, the points' x at 8 to 32 and their y at 33 to 57, in picture places.
  void stampStreamer(std::span<const float> outline, std::uint8_t stage);

  // Every tile still again, for a picture `width` by `height` pixels, keeping the map's room.
  void reset(std::uint32_t width, std::uint32_t height);

  // The rectangles covering exactly the tiles holding `value`.
  CarpStageRects rectangles(std::uint8_t value) const;
  // The same rectangles appended to `out`; answers their share of the picture, or -1 with nothing appended when
  // they are more than a frame may carry.
  double appendRectangles(std::uint8_t value, std::vector<std::array<float, 4>>& out) const;

  std::uint32_t tilesAcross() const { return across_; }
  std::uint32_t tilesDown() const { return down_; }
  std::uint8_t tile(std::uint32_t row, std::uint32_t column) const { return tiles_[row * across_ + column]; }

 private:
  std::array<float, 2> pixels(float x, float y) const;
  void mark(std::uint32_t row, std::uint32_t column, std::uint8_t stage);

  // A run of like tiles along a row, still open in the rows below.
  struct OpenRun {
    std::uint32_t from, to, firstRow;
  };

  std::uint32_t width_, height_, across_, down_;
  std::vector<std::uint8_t> tiles_;
  mutable std::vector<OpenRun> open_, next_;  // room the gathering reuses
};

}  // namespace lum
