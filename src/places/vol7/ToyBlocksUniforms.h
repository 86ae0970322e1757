#pragma once
// The building blocks' one uniform block: a header, then the eleven blocks and the ball as items in drawing
// order (farthest from the eye first), each with its pose, size, paint, beat motion, its projected corners and
// screen rectangle, and the soft shadow it casts on the mat.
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
  float corners[16];  // the eight corners' (sx, sy)
};
static_assert(sizeof(ToyBlocksItem) == 176);

struct ToyBlocksUniforms {
  float xScale;
  float yScale;
  float pixelSize;
  float presence;
  float beat;
  float level;
  float zero[2];
  std::array<ToyBlocksItem, kToyBlockCount + 1> items;
};
static_assert(sizeof(ToyBlocksUniforms) == 2144);

void fillToyBlocksUniforms(const ToyBlocksScene& scene, float aspect, std::uint32_t height, ToyBlocksUniforms& out);

}  // namespace lum
