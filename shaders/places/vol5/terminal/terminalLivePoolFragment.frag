#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The pool's water in the basin: rings of ripples spreading from the two rings of jets as hard as the fountain
// plays, the hall mirrored in it through the probe, and the lamps under the water glowing in the fountain's
// colour. Foam churns where the jets leave the surface.
#include "terminalLive.glsl"

float ripple(vec2 at, float radius, float time) {
  const float r = length(at);
  return sin((r - radius) * 9.0 - time * 7.0) * exp(-abs(r - radius) * 1.6);
}

void main() {
  const vec4 below = subpassLoad(lightAndDistance), facing = subpassLoad(facingAndKind);
  if (facing.w != 6.0 || partLeftOut(2)) {
    passThrough(below, facing, 0.0);
    return;
  }
  const vec3 way = terminalEye();
  const vec3 at = kEye + way * below.w;
  const vec2 off = at.xz - kPool.xz;
  const float level = live.v[4];
  const float time = texelFetch(valvesRecord, ivec2(40, int(live.v[1] + 511.0) % 512), 0).a;
  const float e = 0.02;
  const float h = (ripple(off, 1.5, time) + ripple(off, 3.1, time * 1.1)) * 0.03 * (0.2 + level);
  const float hx = (ripple(off + vec2(e, 0), 1.5, time) + ripple(off + vec2(e, 0), 3.1, time * 1.1)) * 0.03 * (0.2 + level);
  const float hz = (ripple(off + vec2(0, e), 1.5, time) + ripple(off + vec2(0, e), 3.1, time * 1.1)) * 0.03 * (0.2 + level);
  const vec3 normal = normalize(vec3(-(hx - h) / e, 1.0, -(hz - h) / e));
  const float fresnel = 0.04 + 0.96 * pow(1.0 - abs(dot(way, normal)), 5.0);
  const vec3 colour = fountainColour();
  const float depth = length(off) / kPoolInner;
  const vec3 glow = colour * (0.5 + 1.6 * level) * (1.1 - 0.6 * depth) + vec3(0.01, 0.05, 0.06);
  const float foam = (exp(-abs(length(off) - 1.5) * 12.0) + exp(-abs(length(off) - 3.1) * 12.0)) * level;
  const vec3 light = mix(glow, probeLight(reflect(way, normal)), fresnel) + vec3(0.9) * foam * 0.5;
  passThrough(vec4(light, below.w), vec4(normal, 6.0), 0.0);
}
