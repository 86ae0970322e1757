#version 450
// Writes the group counts of a later indirect dispatch: the groups asked for, each clamped to the most the
// graphics run along its axis, so that no count a kernel writes exceeds the device's limits.
layout(local_size_x = 1, local_size_y = 1, local_size_z = 1) in;

layout(set = 0, binding = 0) writeonly buffer Groups { uint groups[3]; };
layout(set = 0, binding = 1) readonly buffer Asked { uvec4 asked; uvec4 most; };

void main() {
  groups[0] = min(asked.x, most.x);
  groups[1] = min(asked.y, most.y);
  groups[2] = min(asked.z, most.z);
}
