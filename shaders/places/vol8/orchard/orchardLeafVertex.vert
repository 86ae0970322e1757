#version 460
// A corner of a placed leaf, seen by the eye; a hidden leaf (size 0) draws nothing. A card seen so nearly edge on
// that it is thinner than a pixel has its sides set out across the line of sight to a pixel's width, so that the
// pixels' centres never miss it and leave a row of dots where a thin line should be; `thin` tells the fragment the
// share of that width the card truly takes.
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
layout(location = 5) flat out float thin;

// The card's widest pair of corners lies this far to either side of its midrib, in leaf sizes.
const float kCardHalfWidth = 0.40;

void main() {
  const OrchardPlacement leaf = placed[draw.firstPlacement + orchardListedItem()];
  world = orchardLeafCorner(leaf.a.xyz, leaf.b.xyz, leaf.c.xyz, leaf.a.w, card);
  // The way across the picture in which a card lying along its axis is seen widest, and half a pixel's metres at
  // its distance.
  const vec3 toEye = orchardEye() - world, axis = leaf.b.xyz;
  const vec3 side = normalize(cross(axis, toEye) + 1e-6), across = normalize(cross(leaf.c.xyz, axis) + 1e-6);
  const float depth = max(-dot(toEye, view.rows[1].xyz), kOrchardNear);
  const float halfPixel = view.rows[0].w * depth / max(view.rows[2].w, 1.0);
  const float facing = dot(across, side), seenHalf = leaf.a.w * kCardHalfWidth * abs(facing);
  const float setOut = max(halfPixel - seenHalf, 0.0) * card.y / kCardHalfWidth;
  world += side * (facing < 0.0 ? -setOut : setOut);
  thin = seenHalf / max(seenHalf, halfPixel);
  normal = leaf.c.xyz;
  look = vec4(leaf.b.w, leaf.c.w, leaf.d.x, leaf.d.y);
  grown = draw.leafScale;
  gl_Position = leaf.a.w > 0.0 ? orchardClip(world) : kOrchardNowhere;
}
