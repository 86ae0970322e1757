#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The importance map: the order in which tiles want rays, 1 for the grainiest (traced first) down to 0 for a tile
// whose grain can no longer be seen.
#include "paintingGrain.glsl"
layout(location = 0) out vec4 colour;

void main() {
  const float levels = texelFetch(grainSource, ivec2(gl_FragCoord.xy), 0).r;
  colour = vec4(grainOrder(levels), levels, 0.0, 1.0);
}
