#version 460
// Two lamps a tower: the red beacon on its roof (only the taller towers have one) and a lamp on the quay in
// front of it; each a small square facing the eye. Mirrored, they become long streaks down the river.
#extension GL_GOOGLE_include_directive : require
#define SKYLINE_VERTEX
#include "skylineCity.glsl"

layout(location = 0) out vec2 inLamp;  // -1 to 1 across the square
layout(location = 1) flat out vec4 light;  // colour and brightness together, and the mirrored switch

const vec2 kCorners[6] = vec2[](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0),
                                vec2(-1.0, 1.0));

void main() {
  const int index = gl_InstanceIndex / 2;
  const bool beacon = (gl_InstanceIndex & 1) == 0;
  const Tower tower = towerOf(index);
  const vec2 corner = kCorners[gl_VertexIndex % 6];
  inLamp = corner;
  vec3 centre;
  float size;
  if (beacon) {
    if (tower.parts < 16) {
      gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
      light = vec4(0.0);
      return;
    }
    const float mast = tower.crown == 3 ? 38.0 : (tower.crown == 2 ? 3.2 * widthAt(tower, tower.parts - 1) * 0.34 + 2.5 * kStorey
                                                                   : (tower.crown == 1 ? 2.5 * kStorey : 0.0));
    centre = vec3(tower.base.x, roofHeight(tower) + mast + 1.0, tower.base.z - tower.size.y * 0.5 - 1.0);
    if (tower.crown >= 1) centre.z = tower.base.z;
    // Beacons blink in turn round the bar, one quarter of them on each beat.
    const float beat = barPhase() * 4.0 - float(tower.id % 4u);
    const float blink = beat >= 0.0 && beat < 1.0 ? exp(-beat * 3.0) : 0.04;
    light = vec4(vec3(1.0, 0.07, 0.03) * (0.4 + 3.0 * blink) * (1.0 + 8.0 * flash()), 0.0);
    size = 7.0;
  } else {
    centre = vec3(tower.base.x, 6.5, kFarBank + 6.0);
    light = vec4(vec3(1.0, 0.55, 0.2) * (0.55 + 0.6 * levels().w + 6.0 * flash()), 0.0);
    size = 5.0;
  }
  vec2 extent = vec2(size);
  if (mirrored()) {
    centre.y = -centre.y;
    // The ripples stretch a light's reflection down the water toward the eye.
    extent.y *= 5.0;
    centre.y -= extent.y * 0.6;
    light.w = 1.0;
  }
  const vec3 p = centre + vec3(corner.x * extent.x, corner.y * extent.y, 0.0);
  gl_Position = clipOf(p);
}
