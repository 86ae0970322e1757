// The corners of a leaf card, made from the vertex index alone: three pairs along the leaf from its stalk to
// its tip, the middle pair a little folded up and the sides drooping, so a leaf catches the light unevenly.
// Drawn as one list, every leaf is the reduced card, the stalk's pair and the tip.
#ifndef ORCHARD_LEAF_CARD_GLSL
#define ORCHARD_LEAF_CARD_GLSL
#include "orchardListed.glsl"

// The width in pixels a card drawn at its own width is taken to have: wide enough never to be drawn as a line.
const float kOrchardSeenWide = 1e4;

const float kOrchardCardAlong[3] = float[3](0.08, 0.5, 1.0);
const float kOrchardCardWidth[3] = float[3](0.26, 0.40, 0.05);

// The card's corners drawn listed, as two flat pieces folded along the line from the stalk's second corner to the
// middle's first: the stalk's pair and the middle's first corner, then the stalk's second corner, the tip and the
// middle's first corner again.
const int kOrchardCardReduced[6] = int[6](0, 1, 2, 1, 5, 2);

// Which of the card's six corners this vertex is.
int orchardCardCornerOfVertex() {
  return kOrchardListVertices == 0u ? gl_VertexIndex % 6 : kOrchardCardReduced[orchardListedVertex() % 6];
}

// A corner of a card of unit size from its base, along its unit `axis`, `across` and `normal`; `card` gets (along,
// across).
vec3 orchardCardCorner(int corner, vec3 axis, vec3 across, vec3 normal, out vec2 card) {
  const int pair = corner / 2;
  const float side = (corner & 1) == 0 ? -1.0 : 1.0;
  card = vec2(kOrchardCardAlong[pair], side * kOrchardCardWidth[pair]);
  const float droop = pair == 1 ? -0.10 : 0.04 * float(pair);
  return axis * card.x + across * card.y + normal * droop;
}

// The way across a card from its unit normal and axis.
vec3 orchardCardAcross(vec3 axis, vec3 normal) { return normalize(cross(normal, axis) + 1e-6); }

// The corner's place from the leaf's base, unit axis, unit normal and size; `card` gets (along, across).
vec3 orchardLeafCorner(vec3 base, vec3 axis, vec3 normal, float size, out vec2 card) {
  const vec3 across = orchardCardAcross(axis, normal);
  return base + size * orchardCardCorner(orchardCardCornerOfVertex(), axis, across, normal, card);
}

#endif
