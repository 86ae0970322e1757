#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "woodFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The coarse correction spread back over the fine grid, blended between coarse cells, and added to the pressure.
layout(set = 0, binding = 32) uniform texture3D coarsePressure;
layout(set = 0, binding = 33) uniform texture3D pressureIn;
layout(set = 0, binding = 34, r16f) uniform writeonly image3D pressureOut;

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const vec3 at = (vec3(c) + 0.5) / vec3(2 * textureSize(coarsePressure, 0));
  const float correction = texture(sampler3D(coarsePressure, linearClamp), at).x;
  imageStore(pressureOut, c, vec4(texelFetch(pressureIn, c, 0).x + correction));
}
