#version 460
// The sand's grains, a tile of them two millimetres apiece: how each tilts the surface, whether it is a facet
// that can catch the moon, and how light or dark it is.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 16, local_size_y = 16, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
#include "sandriftShared.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Band { uint firstRow; };
layout(set = 0, binding = 32, rgba16f) uniform writeonly image2D grain;

void main() {
  const uvec3 id = gl_GlobalInvocationID;
  const ivec2 size = imageSize(grain);
  const ivec2 at = ivec2(id.x, firstRow + id.y);
  if (any(greaterThanEqual(id, grid.xyz)) || at.x >= size.x || at.y >= size.y) return;
  const vec2 tilt = vec2(sandHash2(at, 0x54494C58u), sandHash2(at, 0x54494C5Au)) - 0.5;
  const float facet = step(0.965, sandHash2(at, 0x46414345u));
  const float shade = 0.8 + 0.4 * sandHash2(at, 0x53484144u);
  imageStore(grain, at, vec4(0.7 * tilt, facet, shade));
}
