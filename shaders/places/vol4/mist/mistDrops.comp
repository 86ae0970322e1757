#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The drops: now and then, more on the beat and with the lows, a drop gathers in the mist and falls, carried a
// little by the mist it falls through and dragging that mist along; below the sheet it splashes into the pool.
layout(local_size_x = 64) in;
#include "mistSheet.glsl"
struct Drop {
  vec4 motion;  // place and speed in cells
  vec4 traits;  // falling (1) or gathered (0), size, brightness, a seed
};
layout(std430, set = 0, binding = 1) buffer Drops { Drop drops[512]; } fall;
layout(std430, set = 0, binding = 2) buffer Pull { int words[]; } pull;
layout(std430, set = 0, binding = 3) buffer Splash { int words[]; } splash;
layout(set = 0, binding = 32) uniform texture2D velocity;

const float kPoolRow = 400.0;  // the pool's surface, in sheet rows below the rod

void main() {
  const uint index = gl_GlobalInvocationID.x;
  if (index >= 512u) return;
  Drop drop = fall.drops[index];
  const float dt = sheetStep();
  const uint key = index * 7919u + uint(sheetFrame()) * 104729u;
  if (drop.traits.x < 0.5) {
    const float chance = dt * (0.25 + 3.0 * beatPulse() + 1.5 * lowLevel());
    if (mistUnit(key) >= chance) return;
    const vec2 at = vec2(mistUnit(key + 1u) * float(kSheet.x), (0.35 + 0.55 * mistUnit(key + 2u)) * float(kSheet.y));
    drop.motion = vec4(at, 0.0, 20.0);
    drop.traits = vec4(1.0, 0.6 + mistUnit(key + 3u), 0.5 + 0.5 * mistUnit(key + 4u), mistUnit(key + 5u));
    fall.drops[index] = drop;
    return;
  }
  vec2 p = drop.motion.xy, v = drop.motion.zw;
  if (p.y < float(kSheet.y)) {
    const ivec2 cell = clamp(ivec2(p), ivec2(0), kSheet - 1);
    const vec2 mist = texelFetch(velocity, cell, 0).xy;
    v.x += (mist.x - v.x) * min(1.0, 3.0 * dt);
    const ivec2 drag = ivec2(0.04 * (v - mist) * kPullScale);
    const int at = 2 * (cell.y * kSheet.x + cell.x);
    atomicAdd(pull.words[at], drag.x);
    atomicAdd(pull.words[at + 1], drag.y);
  }
  v.y += 520.0 * dt;
  p += v * dt;
  if (p.y >= kPoolRow || p.x < -8.0 || p.x > float(kSheet.x) + 8.0) {
    const ivec2 wave = ivec2(clamp(p.x / float(kSheet.x), 0.0, 0.999) * float(kWave.x),
                             (0.15 + 0.75 * drop.traits.w) * float(kWave.y));
    atomicAdd(splash.words[wave.y * kWave.x + wave.x], int(drop.traits.y * 1.2e4));
    drop.traits.x = 0.0;
  }
  drop.motion = vec4(p, v);
  fall.drops[index] = drop;
}
