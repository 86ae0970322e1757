#version 460
// Once, before the first fall: every flake somewhere in the air over the street, with its own size and speed.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 256, local_size_y = 1, local_size_z = 1) in;
#include "snowKernels.glsl"

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= kFlakeCount) return;
  flakes[i].place = bornPlace(i, 11u, snow.rows[5].y);
  flakes[i].look = vec4(unit24(i * 3u + 7u), 0.7 + 0.6 * unit24(i * 3u + 8u), 0.0, 0.0);
}
