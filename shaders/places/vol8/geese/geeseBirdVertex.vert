#version 460
// One vertex of one goose: the mesh vertex posed by the bird's wing pose (shoulder, wrist, sweep, twist and fold),
// lifted by its neck when afloat, turned by its pitch, bank and yaw, scaled by its size and set at its place; on
// a reflection pass the whole bird is mirrored in the water's plane.
#extension GL_GOOGLE_include_directive : require
#define LUM_GEESE_BINDING 0
#include "geeseScene.glsl"

layout(std430, set = 0, binding = 1) readonly buffer GooseMesh { float values[]; } mesh;

layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 worldNormal;
layout(location = 2) flat out int zone;
layout(location = 3) out float heightAbove;
layout(location = 4) flat out float floating;

mat3 aboutX(float a) { return mat3(1.0, 0.0, 0.0, 0.0, cos(a), sin(a), 0.0, -sin(a), cos(a)); }
mat3 aboutY(float a) { return mat3(cos(a), 0.0, -sin(a), 0.0, 1.0, 0.0, sin(a), 0.0, cos(a)); }
mat3 aboutZ(float a) { return mat3(cos(a), sin(a), 0.0, -sin(a), cos(a), 0.0, 0.0, 0.0, 1.0); }

void main() {
  const int base = gl_VertexIndex * 8;
  vec3 point = vec3(mesh.values[base], mesh.values[base + 1], mesh.values[base + 2]);
  const int part = int(mesh.values[base + 3] + 0.5);
  vec3 normal = vec3(mesh.values[base + 4], mesh.values[base + 5], mesh.values[base + 6]);
  zone = int(mesh.values[base + 7] + 0.5);

  const int record = 36 + 16 * gl_InstanceIndex;
  const vec3 place = word3(record);
  const float size = word(record + 3);
  const float yaw = word(record + 4);
  const float pitch = word(record + 5);
  const float bank = word(record + 6);
  const float afloat = word(record + 7);
  const vec4 wing = word4(record + 8);
  const float fold = word(record + 12);

  if (part >= 1 && part <= 4) {
    // Right wings have side +1, left -1; a wing turns about its shoulder, the outer part also about its wrist.
    const float side = part <= 2 ? 1.0 : -1.0;
    const vec3 shoulder = vec3(0.07 * side, 0.035, -0.02);
    const vec3 wrist = vec3(0.4 * side, 0.035, -0.02);
    mat3 turn = aboutY(-side * (wing.z * 0.6 + fold * 0.95)) * aboutZ(side * wing.x) * aboutX(wing.w);
    if (part == 2 || part == 4) {
      const mat3 outer = aboutY(-side * fold * 1.2) * aboutZ(side * wing.y);
      point = wrist + outer * (point - wrist);
      normal = outer * normal;
    }
    point = shoulder + turn * (point - shoulder);
    normal = turn * normal;
    // Folded, the wings lie along the back.
    point.x *= 1.0 - 0.35 * fold;
    point.y += 0.03 * fold;
  } else if (part >= 5) {
    // A goose at rest on the water holds its neck up.
    const vec3 neckBase = vec3(0.0, 0.035, -0.16);
    const mat3 raise = aboutX(afloat * 0.95);
    point = neckBase + raise * (point - neckBase);
    normal = raise * normal;
  }
  // Afloat, the body rides half out of the water.
  point.y += afloat * 0.06;

  const mat3 orient = aboutY(yaw) * aboutZ(bank) * aboutX(pitch);
  vec3 world = place + orient * (point * size);
  vec3 worldN = orient * normal;
  heightAbove = world.y;
  floating = afloat;
  if (mirrored()) {
    world.y = -world.y;
    worldN.y = -worldN.y;
  }
  worldPoint = world;
  worldNormal = worldN;
  gl_Position = project(world);
}
