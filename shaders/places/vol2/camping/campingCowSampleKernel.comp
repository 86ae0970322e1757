#version 460
// One thread a sample of the cows' grid slab: the cow's signed distance there.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 8, local_size_y = 8, local_size_z = 8) in;
#include "campingCow.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Grid {
  float originX, originY, originZ, cell;
  uint countX, countY, countZ, reserved;
} grid;
layout(std430, set = 0, binding = 1) writeonly buffer Slab { float samples[]; };

void main() {
  const uvec3 at = gl_GlobalInvocationID;
  if (at.x >= grid.countX || at.y >= grid.countY || at.z >= grid.countZ) return;
  const vec3 p = vec3(grid.originX, grid.originY, grid.originZ) + grid.cell * vec3(at);
  samples[at.x + grid.countX * (at.y + grid.countY * at.z)] = cowDistance(p);
}
