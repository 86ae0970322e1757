#version 450
// Writes twice each value of the first buffer into the second.
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(push_constant) uniform Grid { uvec4 grid; };
layout(set = 0, binding = 0) readonly buffer Source { uint source[]; };
layout(set = 0, binding = 1) writeonly buffer Doubled { uint doubled[]; };

void main() {
  uint i = gl_GlobalInvocationID.x;
  if (i >= grid.x) return;
  doubled[i] = 2u * source[i];
}
