#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "campingFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The velocity's divergence in metres a second a cell, with nothing flowing through the floor.
layout(set = 0, binding = 32) uniform texture3D velocity;
layout(set = 0, binding = 33, r16f) uniform writeonly image3D divergence;

vec3 at(ivec3 c) {
  const vec3 v = texelFetch(sampler3D(velocity, linearClamp), clamp(c, ivec3(0), fireCells() - 1), 0).xyz;
  return c.y < 0 ? vec3(v.x, -v.y, v.z) : v;
}

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const float d = at(c + ivec3(1, 0, 0)).x - at(c - ivec3(1, 0, 0)).x + at(c + ivec3(0, 1, 0)).y -
                  at(c - ivec3(0, 1, 0)).y + at(c + ivec3(0, 0, 1)).z - at(c - ivec3(0, 0, 1)).z;
  imageStore(divergence, c, vec4(0.5 * d));
}
