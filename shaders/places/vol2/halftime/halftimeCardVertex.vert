#version 460
// One card held up by the crowd: a quad above the seat, tilted back with the stand, facing the pitch. During a
// flip the wave pattern gives each card the moment it turns about its upright axis from the active slot's
// picture to the other's; it rises and falls with the raised amount.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 0
#include "halftimeScene.glsl"

struct Card {
  vec3 position;
  float widthShare;
  vec2 facing;
  vec2 corner;  // the card's corner in the picture, v from the top
  float stagger;
  float random;
  float heightShare;
  float zero;
};
layout(std430, set = 0, binding = 1) readonly buffer Cards { Card cards[]; } block;

layout(location = 0) out vec3 scenePoint;
layout(location = 1) out vec3 sceneNormal;
layout(location = 2) flat out vec2 pictureSpot;
layout(location = 3) flat out int slot;
layout(location = 4) out float turnShade;

const float kTurnSeconds = 0.6;
const float kSpread = 6.8;  // every card has turned within the flip's 8 seconds

// When, within the flip, the card at picture place `c` starts turning.
float delayOf(vec2 c, float random) {
  const int pattern = wavePattern();
  const float fromMiddle = clamp(length(c - 0.5) / 0.7071, 0.0, 1.0);
  float d;
  if (pattern == 0) d = c.x;
  else if (pattern == 1) d = 1.0 - c.x;
  else if (pattern == 2) d = c.y;
  else if (pattern == 3) d = 1.0 - c.y;
  else if (pattern == 4) d = fromMiddle;
  else if (pattern == 5) d = 1.0 - fromMiddle;
  else if (pattern == 6) d = 0.5 + 0.5 * sin(fromMiddle * 14.0 - 1.5708) * (1.0 - 0.5 * fromMiddle);
  else if (pattern == 7) d = random;
  else d = 0.5 * (c.x + c.y);
  return clamp(d, 0.0, 1.0) * kSpread;
}

void main() {
  const Card card = block.cards[gl_InstanceIndex];
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  const vec2 k = corners[gl_VertexIndex % 6];
  const vec2 centre = card.corner + 0.5 * vec2(card.widthShare, card.heightShare);
  const float since = sinceFlip();
  const float turned = since >= 0.0 ? clamp((since - delayOf(centre, card.random)) / kTurnSeconds, 0.0, 1.0) : 0.0;
  const float angle = turned * kPi;
  slot = turned < 0.5 ? activeSlot() : 1 - activeSlot();
  pictureSpot = centre;
  turnShade = abs(cos(angle));

  const vec3 outward = normalize(vec3(card.facing.x, 0.0, card.facing.y));
  const vec3 across = vec3(outward.z, 0.0, -outward.x);
  const vec3 upright = normalize(vec3(0.0, 1.0, 0.0) + outward * 0.35);
  const float r = cardsRaised();
  const vec3 held = card.position + vec3(0.0, card.stagger - (1.0 - r) * 1.1, 0.0);
  // Turning about the upright axis: the card narrows to an edge half way and comes round the other side.
  const vec3 width = (across * cos(angle) + outward * sin(angle)) * 0.245 * r;
  scenePoint = held + width * k.x + upright * 0.3 * k.y * r;
  sceneNormal = normalize(cross(width, upright)) * sign(cos(angle) + 1e-4) * -1.0;
  gl_Position = project(scenePoint);
}
