#version 460
// A corner of a placed leaf, seen from the sun.
#extension GL_GOOGLE_include_directive : require
#define ORCHARD_VIEW_BINDING 0
#include "orchardScene.glsl"
#include "orchardLeafCard.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Draw { OrchardDraw draw; };
layout(std430, set = 0, binding = 5) readonly buffer Placed { OrchardPlacement placed[]; };

void main() {
  const OrchardPlacement leaf = placed[draw.firstPlacement + orchardListedItem()];
  vec2 card;
  const vec3 world = orchardLeafCorner(leaf.a.xyz, leaf.b.xyz, leaf.c.xyz, leaf.a.w, card);
  gl_Position = leaf.a.w > 0.0 ? orchardSunClip(world) : kOrchardNowhere;
}
