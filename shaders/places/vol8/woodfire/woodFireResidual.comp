#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "woodFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// What the pressure still misses of the divergence, for the coarse level to solve.
layout(set = 0, binding = 32) uniform texture3D pressureIn;
layout(set = 0, binding = 33) uniform texture3D divergence;
layout(set = 0, binding = 34, r16f) uniform writeonly image3D residual;
float loadPressure(ivec3 c) { return texelFetch(pressureIn, c, 0).x; }
#include "woodFirePressure.glsl"

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const float own = loadPressure(c);
  imageStore(residual, c, vec4(texelFetch(divergence, c, 0).x - (neighbourSum(c, own) - 6.0 * own)));
}
