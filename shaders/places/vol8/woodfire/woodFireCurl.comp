#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "woodFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The velocity's curl, per second, and its length.
layout(set = 0, binding = 32) uniform texture3D velocity;
layout(set = 0, binding = 33, rgba16f) uniform writeonly image3D curl;

vec3 at(ivec3 c) { return texelFetch(velocity, clamp(c, ivec3(0), gasCells() - 1), 0).xyz; }

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const vec3 dx = at(c + ivec3(1, 0, 0)) - at(c - ivec3(1, 0, 0));
  const vec3 dy = at(c + ivec3(0, 1, 0)) - at(c - ivec3(0, 1, 0));
  const vec3 dz = at(c + ivec3(0, 0, 1)) - at(c - ivec3(0, 0, 1));
  const vec3 w = vec3(dy.z - dz.y, dz.x - dx.z, dx.y - dy.x) / (2.0 * gas.cell);
  imageStore(curl, c, vec4(w, length(w)));
}
