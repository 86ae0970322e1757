#version 460
#extension GL_GOOGLE_include_directive : require
// What each pixel's line through its middle meets first on the Flight Deck, for the show pass: a dial's number
// and where on its face, the kind of anything else, and outside the way the line leaves.
#include "flightDeckScene.glsl"
layout(std430, set = 0, binding = 16) readonly buffer DeckBlock { vec4 rows[11]; } deckBlock;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() {
  const vec3 way = fdEyeWay(pictureCoordinate, max(deckBlock.rows[0].x, 1e-3));
  const Hit hit = fdTrace(kEye, way);
  if (hit.t >= kNoHit) colour = vec4(0.0, way);
  else if (hit.kind == 2.0) colour = vec4(2.0, hit.surface);
  else colour = vec4(hit.kind, 0.0, 0.0, 0.0);
}
