#version 460
// One part (two storeys) of one tower per instance: its front and two sides (vertices 0 to 17); the top part
// also carries the roof's crown, spire or mast (18 to 53); unused vertices fall outside the picture. With the
// switch set, the part is mirrored in the river's surface.
#extension GL_GOOGLE_include_directive : require
#define SKYLINE_VERTEX
#include "skylineCity.glsl"

layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec2 onFace;  // across the face from its left edge, and height above the ground
layout(location = 2) flat out uint towerId;
layout(location = 3) flat out ivec4 kind;  // face (0 front, 1 side, 2 crown), band, parts, instance's tower
layout(location = 4) flat out vec3 looks;  // share of warm windows, window columns, roof height

const vec2 kQuad[6] = vec2[](vec2(0.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0), vec2(0.0, 0.0), vec2(1.0, 1.0),
                             vec2(0.0, 1.0));

// A corner of a box's front or side face: face 0 front, 1 left side, 2 right side.
vec3 boxCorner(vec3 centre, vec3 extent, float bottom, float top, int face, vec2 q, out float across) {
  const float y = mix(bottom, top, q.y);
  if (face == 0) {
    across = q.x * 2.0 * extent.x;
    return vec3(centre.x + (q.x * 2.0 - 1.0) * extent.x, y, centre.z - extent.z);
  }
  const float side = face == 1 ? -1.0 : 1.0;
  across = q.x * 2.0 * extent.z;
  return vec3(centre.x + side * extent.x, y, centre.z + (q.x * 2.0 - 1.0) * extent.z);
}

void hide() {
  gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
  worldPoint = vec3(0.0);
  onFace = vec2(0.0);
}

void main() {
  const int perTower = partsPerTower();
  const int index = gl_InstanceIndex / perTower;
  const int part = gl_InstanceIndex - index * perTower;
  const int v = gl_VertexIndex;
  towerId = 0u;
  kind = ivec4(0);
  looks = vec3(0.0);
  // Most of the draw's vertices have nothing to draw: leave before the tower's full layout is worked out.
  const int parts = v < 54 ? towerParts(index) : 0;
  if (part >= parts || (v >= 18 && part != parts - 1)) {
    hide();
    return;
  }
  const Tower tower = towerOf(index);
  towerId = tower.id;
  kind = ivec4(0, tower.band, tower.parts, index);
  looks = vec3(tower.warmth, max(floor(widthAt(tower, tower.parts - 1) / kColumn), 1.0), roofHeight(tower));
  const vec3 centre = tower.base;
  const float bottom = kGround + float(part) * 2.0 * kStorey;
  const float roof = roofHeight(tower);
  const vec2 q = kQuad[v % 6];
  float across = 0.0;
  vec3 p;
  if (v < 18) {
    const vec3 extent = vec3(widthAt(tower, part), 0.0, tower.size.y) * 0.5;
    p = boxCorner(centre, extent, bottom, bottom + 2.0 * kStorey, v / 6, q, across);
    kind.x = v < 6 ? 0 : 1;
  } else if (v < 36) {
    // A stepped crown on the roof, two thirds of its width, floodlit in the melody's colour.
    if (tower.crown != 1 && tower.crown != 2) {
      hide();
      return;
    }
    const vec3 extent = vec3(widthAt(tower, part) * 0.34, 0.0, tower.size.y * 0.34);
    p = boxCorner(centre, extent, roof, roof + 2.5 * kStorey, (v - 18) / 6, q, across);
    kind.x = 2;
  } else if (v < 48) {
    // A spire of four sloping faces over the crown.
    if (tower.crown != 2) {
      hide();
      return;
    }
    const int face = (v - 36) / 3;
    const int corner = (v - 36) % 3;
    const float w = widthAt(tower, part) * 0.34;
    const vec2 turn[4] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
    const vec2 a = turn[face], b = turn[(face + 1) % 4];
    const float foot = roof + 2.5 * kStorey;
    p = corner == 2 ? vec3(centre.x, foot + 3.2 * w, centre.z)
                    : vec3(centre.x + (corner == 0 ? a.x : b.x) * w, foot, centre.z + (corner == 0 ? a.y : b.y) * w);
    across = corner == 1 ? 1.0 : 0.0;
    kind.x = 2;
  } else {
    // A thin mast.
    if (tower.crown != 3) {
      hide();
      return;
    }
    p = vec3(centre.x + (q.x - 0.5) * 1.4, roof + q.y * 38.0, centre.z);
    across = q.x;
    kind.x = 2;
  }
  if (mirrored()) p.y = -p.y;
  worldPoint = p;
  onFace = vec2(across, abs(p.y));
  gl_Position = clipOf(p);
}
