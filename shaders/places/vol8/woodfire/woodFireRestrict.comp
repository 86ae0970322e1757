#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "woodFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The fine residual carried to the coarse grid: the mean of a coarse cell's fine cells, four times over because
// the coarse cells are twice as wide.
layout(set = 0, binding = 32) uniform texture3D residual;
layout(set = 0, binding = 33, r16f) uniform writeonly image3D coarseRight;

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  const ivec3 fine = textureSize(residual, 0);
  float sum = 0.0, count = 0.0;
  [[dont_unroll]] for (int k = 0; k < 8; ++k) {
    const ivec3 at = 2 * c + ivec3(k & 1, (k >> 1) & 1, (k >> 2) & 1);
    if (any(greaterThanEqual(at, fine))) continue;
    sum += texelFetch(residual, at, 0).x;
    count += 1.0;
  }
  imageStore(coarseRight, c, vec4(4.0 * sum / max(count, 1.0)));
}
