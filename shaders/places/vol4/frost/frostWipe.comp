#version 460
// The wipers clear what they have swept so far: two arms pivoting below the glass, resting to the right and
// rising up to the block's angles.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 16, local_size_y = 16) in;
#include "frostGlass.glsl"

layout(std430, set = 0, binding = 0) readonly buffer GrowBlock { vec4 rows[3]; } grow;
layout(set = 0, binding = 32) uniform texture2D before;
layout(set = 0, binding = 33, rgba32f) uniform writeonly image2D after;
layout(set = 0, binding = 34, r16f) uniform writeonly image2D cover;

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (any(greaterThanEqual(cell, textureSize(before, 0)))) return;
  vec4 state = texelFetch(before, cell, 0);
  const vec2 centre = vec2(cell) + 0.5;
  if (sweptBy(centre, kDriverPivot, kDriverReach, grow.rows[2].x) ||
      sweptBy(centre, kPassengerPivot, kPassengerReach, grow.rows[2].y)) {
    state = vec4(0.0);
  }
  imageStore(after, cell, state);
  imageStore(cover, cell, vec4(coverOf(state)));
}
