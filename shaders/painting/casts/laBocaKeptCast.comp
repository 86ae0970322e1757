#version 450
// Ze Zero's sea at rest, kept: over the water before the quay (x from -40 to 40, z from -120 to 0) one cell a grid
// point, the heights of the low, middle and high bands' eight waves each at full weight with the music's clock at
// its start. The processor rocks the ships on the same waves; the live fragment weighs the three heights by the
// band followers, so the sea it draws swells with the bands the ships rock on.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#include "castGrid.glsl"

const float kPi = 3.14159265, kTwoPi = 6.2831853;

float waveHash(uint s) {
  const uint t = (s ^ (s >> ((s >> 28) + 4u))) * 277803737u;
  return float((t & 0xFFFFu) ^ (t >> 22)) / 65535.0;
}

void main() {
  const uvec2 grid = castGrid(uvec2(80u, 60u));
  const uvec2 cell = gl_GlobalInvocationID.xy;
  if (cell.x >= grid.x || cell.y >= grid.y) return;
  const vec2 at = (vec2(cell) + 0.5) / vec2(grid);
  const float x = -40.0 + 80.0 * at.x, z = -120.0 + 120.0 * at.y;
  float bands[3] = float[3](0.0, 0.0, 0.0);
  uint u = 4219906612u, w = 2109984138u;
  [[dont_unroll]] for (int i = 0; i < 24; ++i, u += 747796405u, w += 747796405u) {
    const float k = kTwoPi / (6.0 * pow(0.85, float(i)));
    const float theta = 1.2 * (2.0 * waveHash(w) - 1.0) + (waveHash(u + 344726006u) < 0.5 ? kPi : 0.0);
    bands[i / 8] += 0.03 / k * sin(kTwoPi * waveHash(u) + k * (x * sin(theta) - z * cos(theta)));
  }
  const uint first = 3u * (cell.y * grid.x + cell.x);
  entries[first] = floatBitsToUint(bands[0]);
  entries[first + 1u] = floatBitsToUint(bands[1]);
  entries[first + 2u] = floatBitsToUint(bands[2]);
}
