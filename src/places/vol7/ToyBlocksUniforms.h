#pragma once
// The building blocks' one uniform block: a header, then the eleven blocks and the ball as items in drawing
// order (farthest from the eye first), each with its pose, size, paint, beat motion, its screen rectangle, and
// the soft shadow it casts on the mat. The header carries the screen rectangles that hold every item and every
// shadow, so that most pixels skip the items and the shadows without looking at them one by one.
#include <array>
#include <cstdint>

#include "places/vol7/ToyBlocksMotion.h"

namespace lum {

struct ToyBlocksItem {
  float xAxis[3];
  float x;
  float yAxis[3];
  float y;
  float zAxis[3];
  float z;
  float half[3];
  std::int32_t shape;  // 0 cube, 1 arch, 2 ball
  std::int32_t style;
  std::int32_t face;
  float sway;
  float pop;
  float rect[4];  // min sx, min sy, max sx, max sy, widened by 0.03
  float shadowCentre[2];  // x, z on the mat
  float shadowStrength;
  float shadowSize;
  float shadowReach;  // beyond this distance from shadowCentre the shadow darkens nothing
  float shadowAxis[2];  // the item's x axis laid flat on the mat, made unit
  float eye[3];  // the eye in the item's own frame
};
static_assert(sizeof(ToyBlocksItem) == 136);

// The picture is cut into tiles, this many across and down; each tile keeps the items whose rect reaches it.
inline constexpr int kToyBlocksTilesAcross = 16;
inline constexpr int kToyBlocksTilesDown = 9;

struct ToyBlocksUniforms {
  float xScale;
  float yScale;
  float pixelSize;
  float presence;
  float beat;
  float level;
  float itemsRect[4];  // min sx, min sy, max sx, max sy around every item's rect; empty when none is shown
  float shadowsRect[4];  // the same around every shadow's reach on the floor and the mat
  float zero[2];
  std::array<ToyBlocksItem, kToyBlockCount + 1> items;
  // A bit for each item slot whose rect reaches the tile, row by row from the picture's top left.
  std::array<std::int32_t, kToyBlocksTilesAcross * kToyBlocksTilesDown> tileItems;
};
static_assert(sizeof(ToyBlocksUniforms) == 64 + 136 * (kToyBlockCount + 1) + 4 * 144);

void fillToyBlocksUniforms(const ToyBlocksScene& scene, float aspect, std::uint32_t height, ToyBlocksUniforms& out);

}  // namespace lum
