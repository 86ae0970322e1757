#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The forces on the mist: it falls from the rod, heavier where it is thicker and with the lows; its eddies are
// kept turning; the kick's gust blows across it near one point, the swell leans the whole sheet to a side, the
// stir sets a swirl going, and the drops drag the mist they fall through.
layout(local_size_x = 16, local_size_y = 16) in;
#include "mistSheet.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Pull { int words[]; } pull;
layout(set = 0, binding = 32) uniform texture2D velocity;
layout(set = 0, binding = 33) uniform texture2D curl;
layout(set = 0, binding = 34) uniform texture2D density;
layout(set = 0, binding = 35, rg16f) uniform writeonly image2D pushed;

float w(ivec2 c) { return abs(texelFetch(curl, clamp(c, ivec2(0), kSheet - 1), 0).x); }

void main() {
  const ivec2 cell = ivec2(gl_GlobalInvocationID.xy);
  if (outside(cell, kSheet)) return;
  const float dt = sheetStep();
  vec2 v = texelFetch(velocity, cell, 0).xy;
  const float d = texelFetch(density, cell, 0).x;
  const vec2 p = vec2(cell) + 0.5;

  vec2 force = vec2(0.0, 40.0 + (110.0 + 160.0 * lowLevel()) * d);
  const vec2 slope = vec2(w(cell + ivec2(1, 0)) - w(cell - ivec2(1, 0)), w(cell + ivec2(0, 1)) - w(cell - ivec2(0, 1)));
  const float here = texelFetch(curl, cell, 0).x;
  if (dot(slope, slope) > 1e-8) force += 6.0 * normalize(slope).yx * vec2(1.0, -1.0) * here;

  const vec2 fromGust = (p - gustPoint()) / (gustReach() * 5.0);
  force += gustDirection() * 900.0 * gustLight() * exp(-dot(fromGust, fromGust));
  force.x += 120.0 * swell() * smoothstep(0.0, float(kSheet.y), p.y);
  const vec2 fromStir = p - stirPoint();
  const float stirReach = exp(-dot(fromStir, fromStir) / 1600.0);
  v += stir() * 2.2e4 * stirReach * vec2(-fromStir.y, fromStir.x) / 40.0;

  const int at = 2 * (cell.y * kSheet.x + cell.x);
  v += vec2(pull.words[at], pull.words[at + 1]) / kPullScale;
  v += force * dt;
  v *= exp(-0.6 * dt);
  imageStore(pushed, cell, vec4(clamp(v, vec2(-400.0), vec2(400.0)), 0.0, 0.0));
}
