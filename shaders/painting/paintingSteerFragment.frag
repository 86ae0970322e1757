#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The steering picture a group's next passes are traced by, one texel a tile: 1 where the tile's order (from the
// importance map) lies in the top share of the order, the grainiest first, else 0; a clear tile is never traced.
// The tile's order rides along so that the map of steering can show it.
#include "paintingGrain.glsl"
layout(location = 0) out vec4 colour;

void main() {
  const float order = texelFetch(grainSource, ivec2(gl_FragCoord.xy), 0).r;
  const float share = clamp(grain.head.w, 0.0, 1.0);
  const bool traced = order > 0.0 && order >= 1.0 - share;
  colour = vec4(traced ? 1.0 : 0.0, order, 0.0, 1.0);
}
