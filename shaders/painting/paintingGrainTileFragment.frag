#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// A tile's grain from its pixels' (the guide pass's picture): their mean and their largest, their count, and
// their mean shown level.
#include "paintingGrain.glsl"
layout(location = 0) out vec4 colour;

void main() {
  const int side = clamp(int(grain.head.z), 1, 64);
  const ivec2 size = ivec2(max(grain.size.xy, vec2(1.0)));
  const ivec2 first = ivec2(gl_FragCoord.xy) * side;
  float sum = 0.0, most = 0.0, count = 0.0, shown = 0.0;
  [[dont_unroll]] for (int y = first.y; y < min(first.y + side, size.y); ++y) {
    [[dont_unroll]] for (int x = first.x; x < min(first.x + side, size.x); ++x) {
      const vec2 pixel = texelFetch(grainSource, ivec2(x, y), 0).rg;
      const float levels = pixel.r;
      shown += pixel.g;
      sum += levels;
      most = max(most, levels);
      count += 1.0;
    }
  }
  colour = vec4(sum / max(count, 1.0), most, count, shown / max(count, 1.0));
}
