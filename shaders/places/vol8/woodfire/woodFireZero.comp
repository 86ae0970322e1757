#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "woodFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// A volume emptied: the gas box's first state, and the coarse correction's start each step.
layout(set = 0, binding = 32) uniform writeonly image3D emptied;  // RGBA16Float and R16Float volumes alike

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  imageStore(emptied, c, vec4(0.0));
}
