#version 460
// A reed against the sunset: a dark silhouette of stem, dry leaf or cattail head, its edges lit gold where the
// low sun shines through, soft at the ribbon's edges.
#extension GL_GOOGLE_include_directive : require
#define LUM_GEESE_BINDING 16
#include "geeseScene.glsl"

layout(location = 0) in vec3 worldPoint;
layout(location = 1) in float across;
layout(location = 2) in float kindAlong;
layout(location = 3) flat in float reedIndex;
layout(location = 0) out vec4 colour;

void main() {
  const float kind = floor(kindAlong);
  const float along = 2.0 * (kindAlong - kind);
  const float tone = hash12(vec2(reedIndex, kind));
  vec3 body;
  if (kind < 0.5) {
    body = mix(vec3(0.07, 0.06, 0.03), vec3(0.14, 0.1, 0.04), tone);
  } else if (kind < 1.5) {
    body = mix(vec3(0.12, 0.09, 0.04), vec3(0.26, 0.17, 0.06), tone) * (0.7 + 0.5 * along);
  } else {
    // A plume: soft, feathery and glowing where the low sun shines through it.
    const float feathers = valueNoise(vec2(across * 3.0 + reedIndex * 7.1, along * 14.0 + reedIndex));
    const vec3 plume = mix(vec3(0.16, 0.09, 0.06), vec3(0.58, 0.34, 0.17), 0.4 + 0.6 * feathers) *
                       (0.6 + 0.4 * sin(3.14159 * along));
    const float soft = (1.0 - smoothstep(0.2, 1.0, abs(across))) * (0.35 + 0.55 * feathers);
    colour = vec4(plume, soft);
    return;
  }
  const float edge = abs(across);
  const float glow = smoothstep(0.3, 1.0, edge);
  vec3 lit = body * sunsetLight(vec3(0.0, 0.3, 1.0)) * 0.8 + kSunColour * glow * 0.35 * (0.5 + 0.5 * along);
  const float alpha = 1.0 - smoothstep(0.75, 1.0, edge);
  colour = vec4(lit, alpha);
}
