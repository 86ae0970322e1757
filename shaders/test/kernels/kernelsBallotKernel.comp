#version 450
// Counts the threads of each SIMD group that see an odd index; written for groups of 32.
#extension GL_KHR_shader_subgroup_ballot : require
layout(local_size_x = 32, local_size_y = 1, local_size_z = 1) in;

layout(set = 0, binding = 0) buffer Counts { uint counts[]; };

void main() {
  uvec4 odd = subgroupBallot((gl_GlobalInvocationID.x & 1u) == 1u);
  if (subgroupElect()) counts[gl_WorkGroupID.x] = subgroupBallotBitCount(odd);
}
