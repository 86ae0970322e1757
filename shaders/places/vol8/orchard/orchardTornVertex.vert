#version 460
// A corner of a leaf torn off by the wind, tumbling as its record turns it; an empty slot draws nothing.
#extension GL_GOOGLE_include_directive : require
#define ORCHARD_VIEW_BINDING 0
#include "orchardScene.glsl"
#include "orchardLeafCard.glsl"
layout(std430, set = 0, binding = 2) readonly buffer Torn { OrchardLoose torn[]; };
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec2 card;
layout(location = 3) out vec4 look;
layout(location = 4) flat out float grown;  // a torn leaf is drawn at its own size
layout(location = 5) flat out float seen;   // drawn at its own width, taken as wide
layout(location = 6) flat out float runsAlong;
layout(location = 7) out vec3 band;  // never drawn as a line

void main() {
  const OrchardLoose leaf = torn[gl_InstanceIndex];
  const vec3 axis = normalize(orchardRotate(vec3(1.0, 0.0, 0.0), vec3(0.0), leaf.turn.xyz * leaf.turn.w));
  normal = normalize(orchardRotate(vec3(0.0, 1.0, 0.0), vec3(0.0), leaf.turn.xyz * leaf.turn.w));
  const vec3 base = leaf.place.xyz - axis * 0.5 * leaf.place.w;
  world = orchardLeafCorner(base, axis, normal, leaf.place.w, card);
  const float random = unit24(uint(gl_InstanceIndex) * 747796405u + 11u);
  look = vec4(1.0, 0.65 + 0.35 * random, 1.0, random);
  grown = 1.0;
  seen = kOrchardSeenWide;
  runsAlong = 1.0;
  band = vec3(0.0);
  gl_Position = leaf.place.w > 0.0 ? orchardClip(world) : kOrchardNowhere;
}
