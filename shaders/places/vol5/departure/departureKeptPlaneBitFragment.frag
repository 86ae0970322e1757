#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// One bit of each pixel's mirror plane into the stencil, from traced maps: map 0 holds the plane index + 1, and
// the pixels whose index has the bit set are kept for the draw's stencil state to write that bit alone.
#include "departureMaps.glsl"
layout(std430, set = 0, binding = 16) readonly buffer DeparturePlaneBit { uint bit; } planeBit;
layout(set = 0, binding = 96) uniform texture2D keptMeets;
void main() {
  const uint plane = uint(departureMapPlane(texelFetch(keptMeets, ivec2(gl_FragCoord.xy), 0)) + 1);
  if (((plane >> planeBit.bit) & 1u) == 0u) discard;
}
