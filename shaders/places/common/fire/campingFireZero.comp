#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "campingFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// A coarse pressure to start from: nothing.
layout(set = 0, binding = 32, r16f) uniform writeonly image3D coarsePressure;

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  imageStore(coarsePressure, c, vec4(0.0));
}
