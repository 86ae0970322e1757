#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// A tile's grain raised toward its grainiest neighbour's, at half: noise at a tile's edge spills over it, and
// rays sent to the noisy tile alone would leave a seam where its neighbour stays grainier.
#include "paintingGrain.glsl"
layout(location = 0) out vec4 colour;

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy), tiles = grainTiles();
  const float own = texelFetch(grainSource, at, 0).r;
  float neighbour = 0.0;
  [[dont_unroll]] for (int dy = -1; dy <= 1; ++dy) {
    [[dont_unroll]] for (int dx = -1; dx <= 1; ++dx) {
      const ivec2 other = clamp(at + ivec2(dx, dy), ivec2(0), tiles - 1);
      neighbour = max(neighbour, texelFetch(grainSource, other, 0).r);
    }
  }
  colour = vec4(max(own, 0.5 * neighbour), own, 0.0, 1.0);
}
