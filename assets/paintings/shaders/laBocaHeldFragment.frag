#version 460
#extension GL_GOOGLE_include_directive : require
// What every pixel of Ze Zero's ships' draw shares, worked out once a frame, one texel a pixel: each ship's middle
// on the water (lifted by its heave) and its axes (turned by its heading, roll and pitch), the music's followers
// and clock, and the puffs of smoke ship B has left behind it along its way.
#include "paintingLive.glsl"
#include "laBocaShips.glsl"

vec4 shipTexel(int ship, int part) {
  const ShipRule rule = shipRule(ship);
  const vec4 place = frame.rows[15 + rule.thing];
  const vec3 at = shipPath(rule, place.xz, liveValue(ship == 0 ? 0 : 4));
  const int motion = ship == 0 ? 1 : 5;
  const float heave = liveValue(motion), roll = liveValue(motion + 1), pitch = liveValue(motion + 2);
  if (part == 0) return vec4(at.x, place.y + heave, at.y, place.w > 0.5 ? 1.0 : 0.0);
  const vec3 forward = vec3(-sin(at.z), 0.0, cos(at.z)), across = vec3(cos(at.z), 0.0, sin(at.z));
  const vec3 rolledAcross = across * cos(roll) + vec3(0, 1, 0) * sin(roll);
  const vec3 rolledUp = -across * sin(roll) + vec3(0, 1, 0) * cos(roll);
  const vec3 pitchedForward = forward * cos(pitch) + rolledUp * sin(pitch);
  const vec3 pitchedUp = -forward * sin(pitch) + rolledUp * cos(pitch);
  return vec4(part == 1 ? rolledAcross : part == 2 ? pitchedUp : pitchedForward, 0.0);
}

// Puff j of the smoke: its middle and size, and its strength, 0 once it has blown away or while the ship waits.
vec4 puff(int j, out float strength) {
  const ShipRule rule = shipRule(1);
  const vec4 place = frame.rows[15 + rule.thing];
  const vec3 size = thingSize(rule.thing);
  const float progress = liveValue(4);
  const float q = 1.2 * (floor(progress / 1.2) - float(j)), e = progress - q;
  strength = clamp((21.6 - e) / 2.4, 0.0, 1.0) * 1.6 * exp(-e / 9.0);
  strength *= clamp(4.0 * liveValue(21), 0.0, 1.0) * (place.w > 0.5 && liveValue(22) < 0.5 ? 1.0 : 0.0);
  const vec3 at = shipPath(rule, place.xz, q);
  const float stern = -0.3 - 0.06 * size.z;
  return vec4(at.x - stern * sin(at.z) + 0.12 * e, place.y + 0.7 * size.y + 4.6 + 5.0 * (1.0 - exp(-e / 6.0)),
              at.y + stern * cos(at.z), min(2.5, 0.3 + 0.1 * e));
}

void main() {
  const int texel = int(gl_FragCoord.x);
  float strength = 0.0;
  if (texel < kHeldMusic) {
    colour = shipTexel(texel / 4, texel % 4);
  } else if (texel == kHeldMusic) {
    colour = vec4(clamp(liveValue(8), 0.0, 1.0), clamp(liveValue(9), 0.0, 1.0), clamp(liveValue(10), 0.0, 1.0),
                  liveValue(11));
  } else if (texel < kHeldPuffs + kPuffs) {
    colour = puff(texel - kHeldPuffs, strength);
  } else if (texel < kHeldStrengths + 5) {
    vec4 four = vec4(0.0);
    for (int k = 0; k < 4; ++k) {
      const int j = 4 * (texel - kHeldStrengths) + k;
      if (j < kPuffs) puff(j, four[k]);
    }
    colour = four;
  } else {
    colour = vec4(0.0);
  }
}
