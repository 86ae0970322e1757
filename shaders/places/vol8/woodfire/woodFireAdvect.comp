#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "woodFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// One semi-Lagrangian trip of a field through the velocity, forward (+1) or backward (-1) in time: each cell
// takes the field where its content was (or will be) a step away.
layout(std430, set = 0, binding = 1) readonly buffer Direction { float direction; };
layout(set = 0, binding = 32) uniform texture3D velocity;
layout(set = 0, binding = 33) uniform texture3D source;
layout(set = 0, binding = 34, rgba16f) uniform writeonly image3D advected;

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const vec3 v = texelFetch(velocity, c, 0).xyz;
  const vec3 from = vec3(c) + 0.5 - direction * gas.stepSeconds * v / gas.cell;
  imageStore(advected, c, texture(sampler3D(source, linearClamp), from / vec3(gasCells())));
}
