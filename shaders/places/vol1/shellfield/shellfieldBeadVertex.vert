#version 460
// A corner of a node's bead: a sphere of eight slices and five stacks, 240 corners a bead.
#extension GL_GOOGLE_include_directive : require
#include "shellfieldBlock.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Beads { float values[]; } beads;
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 beadColour;
layout(location = 2) out vec3 surfaceNormal;

const float kPi = 3.14159265359;

void main() {
  const int at = (gl_VertexIndex / 240) * 9;
  const int corner = gl_VertexIndex % 240;
  const int quad = corner / 6;
  const ivec2 offsets[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
  const ivec2 cell = ivec2(quad % 8, quad / 8) + offsets[corner % 6];
  const float longitude = float(cell.x) * (2.0 * kPi / 8.0);
  const float latitude = float(cell.y) * (kPi / 5.0) - 0.5 * kPi;
  surfaceNormal = vec3(cos(latitude) * cos(longitude), sin(latitude), cos(latitude) * sin(longitude));
  const vec3 centre = vec3(beads.values[at], beads.values[at + 1], beads.values[at + 2]);
  worldPoint = centre + beads.values[at + 4] * surfaceNormal;
  beadColour = vec3(beads.values[at + 5], beads.values[at + 6], beads.values[at + 7]);
  gl_Position = shellViewProjection() * vec4(worldPoint, 1.0);
}
