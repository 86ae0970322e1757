#version 460
#extension GL_GOOGLE_include_directive : require
// The windshield on screen: the tunnel seen through the glass, blurred and milky behind the frost, the ice's
// feathers lit by the lights around the car and glittering, the wipers while they sweep, and the car's pillars
// and dashboard around the glass. With the mask switch on, the frost's cover alone.
layout(std430, set = 0, binding = 16) readonly buffer ViewBlock { vec4 rows[5]; } view;
#include "frostGlass.glsl"
#include "frostTunnel.glsl"

layout(set = 0, binding = 96) uniform texture2D cover;
layout(set = 0, binding = 97) uniform texture2D seen;
layout(set = 0, binding = 98) uniform texture2D iceLight;
layout(set = 0, binding = 99) uniform texture2D blurSource;
layout(set = 0, binding = 160) uniform sampler linear;
layout(set = 0, binding = 164) uniform sampler linearLevels;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

// How much of a wiper arm at `angle` from `pivot` covers `cell`.
float wiperArm(vec2 cell, vec2 pivot, float reach, float angle) {
  const vec2 along = vec2(cos(angle), -sin(angle));
  const vec2 offset = cell - pivot;
  const float t = clamp(dot(offset, along), 0.0, reach);
  return smoothstep(9.0, 5.0, length(offset - along * t));
}

vec3 carAround(vec2 at, vec3 around) {
  const float shade = 0.02 + 0.05 * (1.0 - at.y);
  return vec3(0.012, 0.012, 0.015) + around * shade * 0.3;
}

void main() {
  const vec2 at = pictureCoordinate;
  const vec2 cell = at * kGlassCells;
  const float covered = texture(sampler2D(cover, linear), at).r;
  if (view.rows[0].y > 0.5) {
    colour = vec4(vec3(covered), 1.0);
    return;
  }
  const vec3 around = nearbyLight();
  vec3 glass = texture(sampler2D(seen, linear), at).rgb;
  if (covered > 0.002) {
    const vec3 blurred = textureLod(sampler2D(blurSource, linearLevels), at, 1.5 + 3.0 * covered).rgb;
    const vec4 ice = texture(sampler2D(iceLight, linear), at);
    // The rims of the feathers catch more light than their middles.
    const float rim = clamp(fwidth(covered) * 2.0, 0.0, 1.0);
    const float milky = smoothstep(0.0, 0.6, covered);
    glass = mix(glass, blurred * 0.9, milky);
    const vec3 frostLit = ice.rgb * (1.0 + 1.5 * rim) + blurred * 0.9 + vec3(0.75, 0.85, 1.0) * 0.1;
    glass = glass * (1.0 - 0.7 * covered) + frostLit * covered;
    glass += vec3(0.9, 0.95, 1.0) * ice.a * 3.0;
  }
  if (view.rows[1].z > 0.5) {
    const float arm = max(wiperArm(cell, kDriverPivot, kDriverReach, view.rows[1].x),
                          wiperArm(cell, kPassengerPivot, kPassengerReach, view.rows[1].y));
    glass = mix(glass, vec3(0.01) + around * 0.01, arm);
  }
  const float inside = smoothstep(-1.5, 1.5, insideGlass(cell));
  vec3 picture = mix(carAround(at, around), glass, inside);
  // The dashboard's top edge curves across the bottom of the view, lit faintly by the tunnel.
  const float dash = 0.9 + 0.035 * (1.0 - pow(2.0 * at.x - 1.0, 2.0));
  picture = mix(picture, vec3(0.008, 0.008, 0.01) + around * 0.015 * (1.0 - at.y), smoothstep(dash - 0.004, dash + 0.004, at.y));
  colour = vec4(picture, 1.0);
}
