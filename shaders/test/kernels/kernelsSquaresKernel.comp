#version 450
// Writes i * i at index i for every thread of the grid.
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(push_constant) uniform Grid { uvec4 grid; };
layout(set = 0, binding = 0) buffer Squares { uint squares[]; };

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= grid.x) return;
  squares[i] = i * i;
}
