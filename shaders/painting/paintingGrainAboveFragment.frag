#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// The whole picture's grain in one texel: the share of its tiles whose grain can still be seen, the grainiest
// tile's and the mean.
#include "paintingGrain.glsl"
layout(location = 0) out vec4 colour;

void main() {
  const ivec2 tiles = grainTiles();
  float grainy = 0.0, most = 0.0, sum = 0.0;
  [[dont_unroll]] for (int y = 0; y < tiles.y; ++y) {
    [[dont_unroll]] for (int x = 0; x < tiles.x; ++x) {
      const float levels = texelFetch(grainSource, ivec2(x, y), 0).r;
      grainy += levels >= grainClear ? 1.0 : 0.0;
      most = max(most, levels);
      sum += levels;
    }
  }
  const float count = float(tiles.x * tiles.y);
  colour = vec4(grainy / count, most, sum / count, 1.0);
}
