#version 460
// One corner of a bead's card: a square facing the camera, large enough to hold the bead's ellipsoid, which the
// fragment finds by casting the view ray into it.
#extension GL_GOOGLE_include_directive : require
#define LUM_BEADMAZE_BINDING 0
#include "beadmazeScene.glsl"

layout(location = 0) out vec3 cardPoint;
layout(location = 1) flat out int bead;

void main() {
  bead = gl_InstanceIndex;
  const int record = 40 + 16 * bead;
  const vec3 centre = word3(record);
  const float reach = 1.45 * max(word(record + 3), word(record + 7));
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  const vec2 corner = corners[gl_VertexIndex % 6];
  // The card stands in front of the bead so that no part of the bead lies behind it.
  cardPoint = centre + (rightAxis() * corner.x + upAxis() * corner.y) * reach - forwardAxis() * reach;
  gl_Position = project(cardPoint);
}
