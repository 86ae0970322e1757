#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_EXT_control_flow_attributes : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "woodFireShared.glsl"
layout(set = 0, binding = 160) uniform sampler linearClamp;
// The velocity's divergence in metres a second a cell. A cell's velocity is read as the flow through its three
// lower faces, so the difference to the next cell's is the outflow, and with the gradient taken the same way the
// pressure equation is the compact seven-point one the Jacobi sweeps solve. Walls let nothing through.
layout(set = 0, binding = 32) uniform texture3D velocity;
layout(set = 0, binding = 33, r16f) uniform writeonly image3D divergence;

float faceFlow(ivec3 c, int axis) {
  if (c[axis] <= 0 || c[axis] >= gasCells()[axis]) return 0.0;
  return texelFetch(velocity, c, 0)[axis];
}

void main() {
  const ivec3 c = ivec3(gl_GlobalInvocationID);
  if (outsideGrid(c)) return;
  float d = 0.0;
  [[dont_unroll]] for (int axis = 0; axis < 3; ++axis) {
    ivec3 next = c;
    next[axis] += 1;
    d += faceFlow(next, axis) - faceFlow(c, axis);
  }
  imageStore(divergence, c, vec4(d));
}
