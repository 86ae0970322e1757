#version 450
// A stand-in cast for the painting tests: each entry of its grid holds the traced width it was told plus a
// thousand times the first row's first value, so that a test sees which values the cast was made from.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;

layout(push_constant) uniform Grid { uvec4 grid; };
layout(std430, set = 0, binding = 0) readonly buffer CastBlock {
  float head[32];
  vec4 frame[88];
} block;
layout(std430, set = 0, binding = 1) writeonly buffer Cast { float entries[]; };
layout(std430, set = 0, binding = 2) readonly buffer Live {
  float values[64];
  vec4 box;
  vec4 info;
} live;

void main() {
  const uvec2 at = gl_GlobalInvocationID.xy;
  if (at.x >= grid.x || at.y >= grid.y) return;
  entries[at.y * grid.x + at.x] = block.head[6] + 1000.0 * live.values[0];
}
