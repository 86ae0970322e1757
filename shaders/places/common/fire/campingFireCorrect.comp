#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "campingFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The corrected advection: the forward result plus half the error a backward trip shows, kept within the values
// around the point the cell came from so that the correction never rings.
layout(set = 0, binding = 32) uniform texture3D velocity;
layout(set = 0, binding = 33) uniform texture3D scalars;
layout(set = 0, binding = 34) uniform texture3D forward;
layout(set = 0, binding = 35) uniform texture3D backward;
layout(set = 0, binding = 36, rgba16f) uniform writeonly image3D corrected;

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const vec3 v = texelFetch(sampler3D(velocity, linearClamp), c, 0).xyz;
  const vec3 from = vec3(c) - fire.stepSeconds * v / fire.cellSize;
  const ivec3 base = ivec3(floor(from));
  vec4 low = vec4(1e4), high = vec4(-1e4);
  for (int k = 0; k < 8; ++k) {
    const ivec3 at = clamp(base + ivec3(k & 1, (k >> 1) & 1, (k >> 2) & 1), ivec3(0), fireCells() - 1);
    const vec4 s = texelFetch(sampler3D(scalars, linearClamp), at, 0);
    low = min(low, s);
    high = max(high, s);
  }
  const vec4 ahead = texelFetch(sampler3D(forward, linearClamp), c, 0);
  const vec4 error = texelFetch(sampler3D(scalars, linearClamp), c, 0) -
                     texelFetch(sampler3D(backward, linearClamp), c, 0);
  imageStore(corrected, c, clamp(ahead + 0.5 * error, low, high));
}
