#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The curl of the mist's velocity, for the forces to keep its eddies turning.
layout(local_size_x = 16, local_size_y = 16) in;
#include "mistSheet.glsl"
layout(set = 0, binding = 32) uniform texture2D velocity;
layout(set = 0, binding = 33, r32f) uniform writeonly image2D curl;

vec2 v(ivec2 c) { return texelFetch(velocity, clamp(c, ivec2(0), kSheet - 1), 0).xy; }

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (outside(cell, kSheet)) return;
  const float w = 0.5 * ((v(cell + ivec2(1, 0)).y - v(cell - ivec2(1, 0)).y) -
                         (v(cell + ivec2(0, 1)).x - v(cell - ivec2(0, 1)).x));
  imageStore(curl, cell, vec4(w));
}
