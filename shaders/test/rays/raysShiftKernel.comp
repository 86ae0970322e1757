#version 460
// Moves every vertex of a deformed mesh 16 along x.
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(push_constant) uniform Grid { uvec4 grid; };
layout(set = 0, binding = 0) buffer RaysVertices { float words[]; } raysVertices;

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= grid.x) return;
  raysVertices.words[i * 8] += 16.0;
}
