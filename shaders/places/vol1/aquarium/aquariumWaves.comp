#version 460
#extension GL_GOOGLE_include_directive : require
// Moves the water's surface: each of its vertices, one a thread (257 x 81 for the surface's 256 x 80 cells from
// x -1 to 1 and z 0 to -0.62, fewer for a coarser surface), is lifted by the waves and given the surface's normal
// there.
layout(local_size_x = 8, local_size_y = 8, local_size_z = 1) in;
layout(push_constant) uniform Grid { uvec4 grid; };
layout(std430, set = 0, binding = 0) buffer Surface { float vertices[]; };
layout(std430, set = 0, binding = 2) readonly buffer Waves { float words[196]; } waves;
#include "aquariumWater.glsl"

void main() {
  const uvec2 id = gl_GlobalInvocationID.xy;
  if (any(greaterThanEqual(id, grid.xy))) return;
  const vec2 uv = vec2(id) / vec2(max(grid.xy, uvec2(2u)) - 1u);
  const vec2 p = vec2(-1.0 + 2.0 * uv.x, -0.62 * uv.y);
  const vec3 w = waterAt(p);
  const vec3 n = normalize(vec3(-w.y, 1.0, -w.z));
  const uint at = (id.y * grid.x + id.x) * 8u;
  vertices[at] = p.x;
  vertices[at + 1u] = kSurfaceLevel + w.x;
  vertices[at + 2u] = p.y;
  vertices[at + 3u] = n.x;
  vertices[at + 4u] = n.y;
  vertices[at + 5u] = n.z;
  vertices[at + 6u] = uv.x;
  vertices[at + 7u] = uv.y;
}
