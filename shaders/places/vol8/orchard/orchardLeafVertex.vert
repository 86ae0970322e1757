#version 460
// A corner of a placed leaf, seen by the eye; a hidden leaf (size 0) draws nothing. A card seen so nearly edge on
// that it is thinner than a pixel of the drawn picture has its sides set out across the line of sight, so that the
// pixels' centres never miss it and leave a row of dots where a thin line should be; `seen` tells the fragment how
// many pixels wide the card truly is. With several samples a pixel it is set out to a pixel's width; at one sample a
// pixel, a card seen narrower than a line's width is drawn as a line a little over a pixel wide, running along its
// axis or across it, whichever it is seen longer.
#extension GL_GOOGLE_include_directive : require
#define ORCHARD_VIEW_BINDING 0
#include "orchardScene.glsl"
#include "orchardLeafCard.glsl"
#include "orchardPartly.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Draw { OrchardDraw draw; };
layout(std430, set = 0, binding = 5) readonly buffer Placed { OrchardPlacement placed[]; };
layout(location = 0) out vec3 world;
layout(location = 1) out vec3 normal;
layout(location = 2) out vec2 card;
layout(location = 3) out vec4 look;  // sky light, autumn, crown depth, random
layout(location = 4) flat out float grown;  // the card's sides in leaf sizes
layout(location = 5) flat out float seen;
layout(location = 6) flat out float runsAlong;  // 1 where a card drawn as a line runs along its axis, 0 across it

// 1 where the picture is drawn at one sample a pixel and mended after, 0 with several samples a pixel.
layout(constant_id = 3) const uint kOrchardMended = 0u;

// The card's widest pair of corners lies this far to either side of its midrib, and its fold from the drooping
// middle to the lifted tip spans this much, in leaf sizes.
const float kCardHalfWidth = 0.40, kCardFold = 0.18;

// Sets a corner of a card seen thinner than a line's width out to a line's width at one sample a pixel: the line
// runs the way the card is seen longer, and each corner goes out across it on its own side of the card's middle,
// no further than it needs to. Answers the card's width in pixels as seen, its fold with it: a card whose flat part
// is seen edge on but whose fold is seen wide is set out as a line yet drawn as a card, so that its fold keeps its
// shape.
float setOutAsLine(OrchardPlacement leaf, vec3 across, float halfPixel) {
  const vec3 way = normalize(orchardEye() - world);
  const vec3 along = leaf.b.xyz * (kOrchardCardAlong[2] - kOrchardCardAlong[0]) * leaf.a.w;
  const vec3 wide = across * (2.0 * kCardHalfWidth * leaf.a.w), fold = leaf.c.xyz * (kCardFold * leaf.a.w);
  const vec3 alongSeen = along - dot(along, way) * way, wideSeen = wide - dot(wide, way) * way;
  runsAlong = dot(alongSeen, alongSeen) >= dot(wideSeen, wideSeen) ? 1.0 : 0.0;
  const vec3 line = runsAlong > 0.5 ? alongSeen : wideSeen;
  const float flat_ = abs(dot(cross(along, wide), way)) / max(length(line), 1e-9);
  const float width = (flat_ + length(fold - dot(fold, way) * way)) / (2.0 * halfPixel);
  if (flat_ >= kOrchardLinePixels * 2.0 * halfPixel) return width;
  const vec3 out_ = normalize(cross(line, way) + 1e-9);
  const vec3 middle = leaf.a.xyz + leaf.b.xyz * (0.5 * leaf.a.w);
  const float side = runsAlong > 0.5 ? sign(card.y) : (card.x < 0.3 ? -1.0 : 1.0);
  const float offset = dot(world - middle, out_) * side;
  world += out_ * side * max(kOrchardLineHalf * 2.0 * halfPixel - offset, 0.0);
  return width;
}

void main() {
  const OrchardPlacement leaf = placed[draw.firstPlacement + orchardListedItem()];
  world = orchardLeafCorner(leaf.a.xyz, leaf.b.xyz, leaf.c.xyz, leaf.a.w, card);
  const vec3 across = normalize(cross(leaf.c.xyz, leaf.b.xyz) + 1e-6);
  const float halfPixel = orchardHalfPixel(orchardDepth(world));
  runsAlong = 1.0;
  if (kOrchardMended != 0u) {
    seen = setOutAsLine(leaf, across, halfPixel);
  } else {
    // The way across the picture in which a card lying along its axis is seen widest.
    const vec3 side = normalize(cross(leaf.b.xyz, orchardEye() - world) + 1e-6);
    const float facing = dot(across, side), seenHalf = leaf.a.w * kCardHalfWidth * abs(facing);
    const float setOut = max(halfPixel - seenHalf, 0.0) * card.y / kCardHalfWidth;
    world += side * (facing < 0.0 ? -setOut : setOut);
    seen = seenHalf / max(halfPixel, 1e-9);
  }
  normal = leaf.c.xyz;
  look = vec4(leaf.b.w, leaf.c.w, leaf.d.x, leaf.d.y);
  grown = draw.leafScale;
  gl_Position = leaf.a.w > 0.0 ? orchardClip(world) : kOrchardNowhere;
}
