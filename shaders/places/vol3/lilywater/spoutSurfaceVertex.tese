#version 460
// A point of one patch of the pond's surface grid: patch p is cell p mod 48 of row p / 48 of the grid around
// the eye. Inside the pond the water rises and falls with the ring waves of recent splashes; beyond it the bank
// climbs gently.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
layout(quads, equal_spacing, ccw) in;
#define SPOUT_FRAME_BINDING 0
#define SPOUT_STATE_BINDING 2
#define SPOUT_SPLASH_BINDING 3
#include "spoutFrame.glsl"
#include "spout.glsl"
#include "spoutRipple.glsl"
layout(location = 0) in uint patchNumber[];
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;

void main() {
  const int patchIndex = int(patchNumber[0]);
  const float cell = 2.0 * spoutGridHalf() / 48.0;
  const vec2 corner = spoutGridOrigin() - spoutGridHalf();
  const vec2 at = corner + (vec2(patchIndex % 48, patchIndex / 48) + gl_TessCoord.xy) * cell;
  const float r = length(at);
  vec3 wave = r < kPondRadius + 0.5 ? rippleAt(at, spoutTime()) : vec3(0.0);
  const float bank = bankHeight(r);
  const float e = 0.05;
  const vec2 bankSlope = vec2(bankHeight(length(at + vec2(e, 0.0))) - bank,
                              bankHeight(length(at + vec2(0.0, e))) - bank) / e;
  world = vec3(at.x, bank + wave.x, at.y);
  normal = normalize(vec3(-(wave.y + bankSlope.x), 1.0, -(wave.z + bankSlope.y)));
  gl_Position = spoutClip(world, frameAspect());
}
