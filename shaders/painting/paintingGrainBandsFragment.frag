#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// One texel a row of tiles: the row's mean grain and the share of its tiles still grainy, so that a sweep can
// start with the bands that need it most.
#include "paintingGrain.glsl"
layout(location = 0) out vec4 colour;

void main() {
  const ivec2 tiles = grainTiles();
  const int row = int(gl_FragCoord.y);
  float sum = 0.0, grainy = 0.0;
  [[dont_unroll]] for (int x = 0; x < tiles.x; ++x) {
    const float levels = texelFetch(grainSource, ivec2(x, row), 0).r;
    sum += levels;
    grainy += levels >= grainClear ? 1.0 : 0.0;
  }
  colour = vec4(sum / float(tiles.x), grainy / float(tiles.x), 0.0, 1.0);
}
