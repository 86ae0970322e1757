#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// Takes the pressure's slope off the velocity, the pressure solved on the processor's coarser grid and read
// smoothly at each sheet cell, so that the mist swirls rather than piles up.
layout(local_size_x = 16, local_size_y = 16) in;
#include "mistSheet.glsl"
layout(set = 0, binding = 32) uniform texture2D velocity;
layout(set = 0, binding = 33) uniform texture2D pressure;
layout(set = 0, binding = 34, rg16f) uniform writeonly image2D projected;
layout(set = 0, binding = 160) uniform sampler sheetLinear;

float p(ivec2 c) { return texture(sampler2D(pressure, sheetLinear), (vec2(c) + 0.5) / vec2(kSheet)).x; }

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (outside(cell, kSheet)) return;
  const vec2 slope =
      0.5 * vec2(p(cell + ivec2(1, 0)) - p(cell - ivec2(1, 0)), p(cell + ivec2(0, 1)) - p(cell - ivec2(0, 1)));
  imageStore(projected, cell, vec4(texelFetch(velocity, cell, 0).xy - slope, 0.0, 0.0));
}
