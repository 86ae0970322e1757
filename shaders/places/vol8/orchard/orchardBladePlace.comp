#version 460
// One thread a grass blade of a band: scattered in its patch by a hash of its number, its height and tint from
// the same hash, and bent down the wind by the gusts that roll across the grass with the drifting air.
#extension GL_GOOGLE_include_directive : require
layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;
#define ORCHARD_VIEW_BINDING 0
#include "orchardScene.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Band { OrchardBand band; };
layout(std430, set = 0, binding = 2) readonly buffer Patches { vec4 patches[]; };
layout(std430, set = 0, binding = 5) writeonly buffer Placed { OrchardPlacement placed[]; };
layout(std430, set = 0, binding = 6) readonly buffer Threads { uint threads; };

void main() {
  const uint i = gl_GlobalInvocationID.x;
  if (i >= threads || band.bladesPerPatch == 0u) return;
  const uint patchIndex = band.firstPatch + i / band.bladesPerPatch;
  const vec4 cell = patches[patchIndex];
  const uint key = lowbias32(i * 0x9E3779B1u + patchIndex * 0x85EBCA77u);
  const vec2 at = vec2(unit24(key), unit24(key + 1u));
  const vec3 root = vec3(cell.x + cell.y * at.x, 0.0, cell.z + cell.y * at.y);
  // Tussocks: blades gather where a slow hash field is high, and the grass between is short and sparse.
  const float tussock = 0.5 + 0.5 * sin(root.x * 1.3 + sin(root.z * 0.8) * 2.0) * sin(root.z * 1.1 + root.x * 0.4);
  const float height = (0.07 + 5.0 * band.bladeSize) * (0.45 + 0.9 * unit24(key + 2u)) * (0.55 + 0.7 * tussock);
  const vec2 wind = orchardWindDirection();
  const vec2 drift = view.rows[6].xy;
  const float gust = 0.5 + 0.5 * sin(dot(root.xz - drift * 4.0, wind) * 0.35 + orchardPhase(3));
  const float strength = clamp(orchardWindStrength(), 0.0, 2.0);
  const float lean = 0.15 + strength * (0.25 + 0.5 * gust);
  const float turn = (unit24(key + 3u) - 0.5) * 2.4;
  const vec2 own = vec2(cos(turn), sin(turn)) * 0.25;
  const vec2 bend = wind * lean + own;
  const float width = band.bladeSize * (0.7 + 0.6 * unit24(key + 4u));
  placed[band.firstBlade + i] = OrchardPlacement(vec4(root, height), vec4(bend.x, 0.0, bend.y, width),
                                                 vec4(unit24(key + 5u), unit24(key + 6u), tussock, 0.0),
                                                 vec4(0.0));
}
