#version 460
// A corner of a placed leaf, seen by the eye; a hidden leaf (size 0) draws nothing.
#extension GL_GOOGLE_include_directive : require
#define ORCHARD_VIEW_BINDING 0
#include "orchardScene.glsl"
#include "orchardLeafCard.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Draw { OrchardDraw draw; };
layout(std430, set = 0, binding = 5) readonly buffer Placed { OrchardPlacement placed[]; };
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec2 card;
layout(location = 3) out vec4 look;  // sky light, autumn, crown depth, random
layout(location = 4) flat out float grown;  // the card's sides in leaf sizes

void main() {
  const OrchardPlacement leaf = placed[draw.firstPlacement + orchardListedItem()];
  world = orchardLeafCorner(leaf.a.xyz, leaf.b.xyz, leaf.c.xyz, leaf.a.w, card);
  normal = leaf.c.xyz;
  look = vec4(leaf.b.w, leaf.c.w, leaf.d.x, leaf.d.y);
  grown = draw.leafScale;
  gl_Position = leaf.a.w > 0.0 ? orchardClip(world) : kOrchardNowhere;
}
