#version 460
// A corner of one spark of a fountain: 2,900 sparks of six corners a fountain. Each fountain rises 15 units
// ahead of where the eye was when it started, from the bead of its node, whose height and colour it takes;
// every spark leaves upward and outward at its own speed, arcs down under gravity and fades over its life.
#extension GL_GOOGLE_include_directive : require
#include "shellfieldBlock.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Fountains { float values[]; } fountains;
layout(std430, set = 0, binding = 2) readonly buffer Beads { float values[]; } beads;
layout(location = 0) out vec3 sparkColour;
layout(location = 1) out vec2 corner;

const int kSparks = 2900;
const float kLife = 1.8;
const float kCell = 0.45;
const int kRowsAhead = 55;  // 24.75 units past the window's first row: about 15 ahead of the eye
const float kTau = 6.28318530718;

float hash(uint n) {
  n = (n ^ 61u) ^ (n >> 16);
  n *= 9u;
  n ^= n >> 4;
  n *= 0x27d4eb2du;
  n ^= n >> 15;
  return float(n & 0xFFFFFFu) / 16777216.0;
}

void main() {
  const int fountain = gl_VertexIndex / (kSparks * 6);
  const int spark = (gl_VertexIndex / 6) % kSparks;
  const int at = fountain * 9;
  const float age = shellTime() - fountains.values[at + 3];
  const ivec2 offsets[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
  corner = vec2(offsets[gl_VertexIndex % 6]) * 2.0 - 1.0;
  const uint seed = uint(fountains.values[at + 8]) * 7919u + uint(spark) * 104729u;
  const float born = hash(seed) * 0.45;
  const float t = age - born;
  if (t < 0.0 || t > kLife) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    sparkColour = vec3(0.0);
    return;
  }
  const ivec2 node = ivec2(round(fountains.values[at]), round(fountains.values[at + 2])) + ivec2(0, kRowsAhead);
  const ivec2 inWindow = clamp(node - shellFirstNode(), ivec2(0), ivec2(144));
  const int bead = (inWindow.y * 145 + inWindow.x) * 9;
  const vec3 base = vec3(float(node.x) * kCell, beads.values[bead + 1], float(node.y) * kCell);
  const vec3 tint = vec3(beads.values[bead + 5], beads.values[bead + 6], beads.values[bead + 7]);
  const float strength = fountains.values[at + 4];
  const float turn = kTau * hash(seed + 1u);
  const float spread = 0.15 + 0.55 * hash(seed + 2u);
  const float rise = (1.6 + 2.4 * hash(seed + 3u)) * (0.5 + 0.5 * strength);
  const vec3 velocity = vec3(cos(turn) * spread, rise, sin(turn) * spread);
  const vec3 centre = base + velocity * t + vec3(0.0, -3.2 * t * t, 0.0);
  const float fade = (1.0 - t / kLife) * (1.0 - t / kLife);
  const vec3 eye = shellEye();
  const vec3 toEye = normalize(eye - centre);
  const vec3 side = normalize(cross(toEye, vec3(0.0, 1.0, 0.0)));
  const vec3 up = cross(side, toEye);
  const float size = 0.02 * (0.6 + strength);
  gl_Position = shellViewProjection() * vec4(centre + size * (corner.x * side + corner.y * up), 1.0);
  sparkColour = (tint * 1.4 + vec3(0.25, 0.2, 0.15)) * fade * (0.3 + 0.4 * strength);
}
