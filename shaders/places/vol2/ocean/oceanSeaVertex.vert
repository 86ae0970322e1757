#version 460
// The sea grid: one column of quads an instance, rows spaced ever wider with distance from just under the eye to
// the grid's far edge, spread across the view's width at each distance and lifted onto the swell. The grid
// rides with the eye; the swell stays where it is in the world, so the water passes under the camera.
#extension GL_GOOGLE_include_directive : require
#define OCEAN_BLOCK_BINDING 0
#include "oceanShared.glsl"
layout(location = 0) out vec3 worldPoint;

const float kNear = 2.5;

void main() {
  const uint rows = ocean.sizes.w, columns = ocean.sizes.z;
  const uint quad = uint(gl_VertexIndex) / 6u;
  const uint corner = uint(gl_VertexIndex) % 6u;
  const uvec2 offsets[6] = uvec2[6](uvec2(0, 0), uvec2(1, 0), uvec2(1, 1), uvec2(0, 0), uvec2(1, 1), uvec2(0, 1));
  const uvec2 at = uvec2(uint(gl_InstanceIndex), quad) + offsets[corner];
  const float depth = kNear * pow(ocean.seaFar / kNear, float(at.y) / float(rows));
  const float across = (2.0 * float(at.x) / float(columns) - 1.0) * (depth * ocean.tanHalfView * ocean.aspect * 1.3 + 3.0);
  const vec2 xz = vec2(across, ocean.eye.z + depth);
  const float calm = 1.0 - smoothstep(0.3 * ocean.seaFar, ocean.seaFar, depth);
  const float height = swell(xz, ocean.time, 1.0 - smoothstep(60.0, 200.0, depth)).x * calm;
  worldPoint = vec3(xz.x, height, xz.y);
  gl_Position = toClip(worldPoint);
}
