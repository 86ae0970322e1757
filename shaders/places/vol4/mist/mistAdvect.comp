#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// Carries the velocity and the mist along the velocity, back-traced; new mist pours from the rod in uneven
// streams that breathe with the music, and old mist thins as it falls.
layout(local_size_x = 16, local_size_y = 16) in;
#include "mistSheet.glsl"
layout(set = 0, binding = 32) uniform texture2D velocity;
layout(set = 0, binding = 33) uniform texture2D density;
layout(set = 0, binding = 34, rg16f) uniform writeonly image2D carriedVelocity;
layout(set = 0, binding = 35, r16f) uniform writeonly image2D carriedDensity;
layout(set = 0, binding = 160) uniform sampler sheetLinear;

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (outside(cell, kSheet)) return;
  const float dt = sheetStep();
  const vec2 size = vec2(kSheet);
  const vec2 p = vec2(cell) + 0.5;
  const vec2 back = p - dt * texelFetch(velocity, cell, 0).xy;
  vec2 v = texture(sampler2D(velocity, sheetLinear), back / size).xy;
  float d = texture(sampler2D(density, sheetLinear), back / size).x;
  d *= exp(-0.35 * dt);
  if (cell.y < 4) {
    // Uneven streams from the rod: some thick, some thin, drifting slowly along it.
    const float t = sheetFrame() * 0.02;
    const float x = p.x / size.x;
    const float wave = 0.5 + 0.3 * sin(x * 37.0 + t * 1.3) * sin(x * 11.0 - t * 0.7) + 0.2 * sin(x * 97.0 + t);
    const float streams = wave * wave * (0.6 + 0.4 * sin(x * 5.0 - t * 0.3));
    d = max(d, clamp(streams * (0.9 + 0.5 * lowLevel()), 0.0, 1.2));
    v = vec2(0.0, 110.0);
  }
  if (cell.x == 0 || cell.x == kSheet.x - 1) v.x = 0.0;
  imageStore(carriedVelocity, cell, vec4(v, 0.0, 0.0));
  imageStore(carriedDensity, cell, vec4(clamp(d, 0.0, 2.0)));
}
