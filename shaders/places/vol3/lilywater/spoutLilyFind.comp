#version 460
// Finds the pond's flowers and its rim, one cell of a 68 by 68 grid over the pond each: lily pads gather in
// drifts on open water (never on a nozzle), some carrying a flower, and bob on the ripples of recent splashes;
// stones and reed tufts line the water's edge.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
#define SPOUT_STATE_BINDING 0
#define SPOUT_SPLASH_BINDING 3
#include "spout.glsl"
#include "spoutRipple.glsl"
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

struct Lily {
  float x, z, radius, angle, notch, flower, lift, tint, tilt;
};
struct Rim {
  float x, z, size, angle, kind, tint;
};
layout(std430, set = 0, binding = 1) writeonly buffer Lilies { Lily entries[]; } lilies;
layout(std430, set = 0, binding = 2) buffer LilyCount { uint count; } lilyCount;
layout(std430, set = 0, binding = 4) writeonly buffer Rims { Rim entries[]; } rims;
layout(std430, set = 0, binding = 5) buffer RimCount { uint count; } rimCount;

const int kSide = 68;
const float kSpan = 40.0;
const uint kMostLilies = 512u, kMostRims = 1024u;

bool nearNozzle(vec2 at) {
  const float a = atan(at.y, at.x);
  const float nearest = round((a - 0.1916) / 0.7853982) * 0.7853982 + 0.1916;
  return distance(at, 3.1 * vec2(cos(nearest), sin(nearest))) < 0.75;
}

void placeLily(vec2 cell, vec2 at, uint seed) {
  const float r = length(at);
  if (r > kPondRadius - 1.0 || nearNozzle(at)) return;
  const float drift = cellNoise(at * 0.22 + 5.0) * 0.7 + cellNoise(at * 0.6) * 0.3;
  if (drift < 0.52 || unit24(seed ^ 0x51u) > 0.15 + 1.2 * (drift - 0.52)) return;
  const uint slot = atomicAdd(lilyCount.count, 1u);
  if (slot >= kMostLilies) return;
  const vec3 wave = rippleAt(at, spoutTime());
  Lily lily;
  lily.x = at.x;
  lily.z = at.y;
  lily.radius = 0.2 + 0.28 * unit24(seed ^ 0x52u);
  lily.angle = 6.2831853 * unit24(seed ^ 0x53u);
  lily.notch = 0.25 + 0.25 * unit24(seed ^ 0x54u);
  lily.flower = unit24(seed ^ 0x55u) < 0.24 ? 1.0 + unit24(seed ^ 0x56u) : 0.0;
  lily.lift = wave.x;
  lily.tint = unit24(seed ^ 0x57u);
  lily.tilt = clamp(length(wave.yz), 0.0, 0.4);
  lilies.entries[slot] = lily;
}

void placeRim(vec2 at, uint seed) {
  const float r = length(at);
  if (r < kPondRadius - 0.5 || r > kPondRadius + 2.4) return;
  const float kind = unit24(seed ^ 0x61u);
  if (kind > 0.6) return;
  const uint slot = atomicAdd(rimCount.count, 1u);
  if (slot >= kMostRims) return;
  Rim rim;
  rim.x = at.x;
  rim.z = at.y;
  rim.kind = kind < 0.4 && r < kPondRadius + 0.8 ? 0.0 : 1.0;
  rim.size = rim.kind < 0.5 ? 0.18 + 0.3 * unit24(seed ^ 0x62u) : 0.6 + 0.7 * unit24(seed ^ 0x62u);
  rim.angle = 6.2831853 * unit24(seed ^ 0x63u);
  rim.tint = unit24(seed ^ 0x64u);
  rims.entries[slot] = rim;
}

void main() {
  const uint index = gl_GlobalInvocationID.x;
  if (index >= uint(kSide * kSide)) return;
  const vec2 cell = vec2(float(index % uint(kSide)), float(index / uint(kSide)));
  const float size = kSpan / float(kSide);
  const uint seed = lowbias32(index * 2654435761u + 0x4C494C59u);
  const vec2 jitter = vec2(unit24(seed), unit24(seed ^ 0x9Eu)) - 0.5;
  const vec2 at = (cell + 0.5 + 0.8 * jitter) * size - 0.5 * kSpan;
  placeLily(cell, at, seed);
  placeRim(at, seed);
}
