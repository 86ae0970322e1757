#version 460
// One vertex of a reed's ribbon: its spine point bent about the root by the reed's angle from the block (more
// toward the tip), leaves and seed heads fluttering a little with the gust, then widened to its side.
#extension GL_GOOGLE_include_directive : require
#define LUM_GEESE_BINDING 0
#include "geeseScene.glsl"

layout(std430, set = 0, binding = 1) readonly buffer ReedMesh { float values[]; } mesh;

layout(location = 0) out vec3 worldPoint;
layout(location = 1) out float across;
layout(location = 2) out float kindAlong;
layout(location = 3) flat out float reedIndex;

void main() {
  const int base = gl_VertexIndex * 12;
  const vec2 spine = vec2(mesh.values[base], mesh.values[base + 1]);
  const float index = mesh.values[base + 3];
  const vec2 side = vec2(mesh.values[base + 4], mesh.values[base + 5]);
  const float sideSign = mesh.values[base + 6];
  const float width = mesh.values[base + 7];
  const vec2 root = vec2(mesh.values[base + 8], mesh.values[base + 9]);
  const float height = max(mesh.values[base + 10], 0.1);
  kindAlong = mesh.values[base + 11];
  const float kind = floor(kindAlong);
  const float rest = word(32 + int(index + 0.5));
  const float along = clamp(spine.y / height, 0.0, 1.2);
  float bend = rest * along;
  if (kind >= 1.0) bend += 0.04 * (kindAlong - kind) * sin(gustPhase() * 3.0 + index * 1.7 + kind);
  const float c = cos(bend), s = sin(bend);
  const vec2 bent = vec2(c * spine.x + s * spine.y, -s * spine.x + c * spine.y);
  const vec2 turnedSide = vec2(c * side.x + s * side.y, -s * side.x + c * side.y);
  const vec2 edge = bent + turnedSide * sideSign * width;
  worldPoint = vec3(root.x + edge.x, edge.y, root.y);
  across = sideSign;
  reedIndex = index;
  gl_Position = project(worldPoint);
}
