// What the painting's grain passes share: how much grain a traced group's picture has left, measured in the
// levels of the screen it is shown on, tile by tile, so that the x key can show it and steering can send the
// next rays where the eye would still see noise.
// The block: rays a pixel, exposure, the tile's side in pixels, the share of tiles a steered pass traces; then
// the picture's width and height and its tiles across and down.
#include "filmShoulder.glsl"
layout(std430, set = 0, binding = 16) readonly buffer GrainBlock {
  vec4 head;
  vec4 size;
} grain;
layout(set = 0, binding = 96) uniform texture2D grainSource;

// Grain below half a level cannot be seen; 32 levels or more is as grainy as the maps tell apart.
const float grainClear = 0.5;
const float grainMost = 32.0;

// How far a tile's grain is between clear and the grainiest: 0 at half a level, 1 at 32 levels.
float grainOrder(float levels) {
  return levels < grainClear ? 0.0 : clamp(log2(levels / grainClear) / log2(grainMost / grainClear), 0.0, 1.0);
}

ivec2 grainTiles() { return ivec2(max(grain.size.zw, vec2(1.0))); }
