#version 450
// The snow globe's flakes, one in each of the cast's first 512 cells: each its own place in the water (across and up, in globe
// radii from the middle) packed as two halves. The water turns them (values 0 and 1) at their own distance from
// the axis; since the last shake (value 2) each sinks at its own pace as the seconds sunk (value 3) run, lying on
// the snowy floor once down; the beat swell (value 10) lifts them a little.
#extension GL_GOOGLE_include_directive : require
#include "castGrid.glsl"

const uint kFlakes = 512u;

float flakeHash(uint n, uint salt) {
  uint x = n * 747796405u + salt * 2891336453u;
  x = ((x >> ((x >> 28u) + 4u)) ^ x) * 277803737u;
  return float((x >> 22u) ^ x) / 4294967296.0;
}

void main() {
  const uvec2 grid = castGrid(uvec2(512u, 320u));
  const uvec2 cell = gl_GlobalInvocationID.xy;
  if (cell.x >= grid.x || cell.y >= grid.y) return;
  const uint index = cell.y * grid.x + cell.x;
  if (index >= kFlakes) {
    entries[index] = packHalf2x16(vec2(0.0, -2.0));
    return;
  }
  const uint n = index + uint(liveValue(2u)) * 977u;
  const float reach = sqrt(flakeHash(n, 1u)) * 0.85, start = flakeHash(n, 2u) * 6.2831853;
  const float pace = 0.6 + 0.8 * flakeHash(n, 3u), fallTime = 5.0 + 45.0 * flakeHash(n, 4u);
  const float floorY = -0.55 + 0.08 * flakeHash(n, 5u);
  const float high = mix(floorY, 0.8, flakeHash(n, 6u));
  const float fallen = clamp(liveValue(3u) / fallTime, 0.0, 1.0);
  float y = mix(high, floorY, fallen * fallen * (3.0 - 2.0 * fallen));
  y = min(y + liveValue(10u) * 0.12 * (1.0 - fallen), 0.85);
  const float angle = start + liveValue(0u) * pace + liveValue(1u) * (1.0 - fallen);
  const float across = reach * cos(angle) * sqrt(max(0.0, 1.0 - y * y));
  entries[index] = packHalf2x16(vec2(across, y));
}
