#version 460
// The lace curtain in the open window: a sheet of 12 by 18 cells hung from the raised sash's meeting rail
// (row 69's point) and blown out through the opening as far as row 69's billow, rippling on the wind's clock.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"

layout(location = 0) out vec3 worldPoint;
layout(location = 1) flat out vec3 faceNormal;
layout(location = 2) flat out float material;

const int kColumns = 12;
const int kRows = 18;
const float kWidth = 0.7;
const float kDrop = 0.62;

// A point of the curtain in the homestead frame: s across (0 to 1), t down (0 to 1).
vec3 curtainPoint(float s, float t) {
  const vec4 hung = scene.rows[69];
  const float clock = scene.rows[51].w;
  const float ripple = 0.5 + 0.5 * sin(clock * 3.0 + s * 7.0 + t * 4.0);
  const float outward = hung.w * sin(3.1415927 * 0.55 * t) * (0.75 + 0.25 * ripple) * (0.85 + 0.3 * s * (1.0 - s));
  const float sway = 0.04 * hung.w * sin(clock * 2.0 + t * 5.0);
  return vec3(9.92 - outward, 1.97 - kDrop * t * (1.0 - 0.3 * hung.w * t), 3.0 + (s - 0.5) * kWidth + sway * t);
}

void main() {
  const int cell = gl_VertexIndex / 6;
  const int corner = gl_VertexIndex % 6;
  const ivec2 square[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
  const vec2 at = vec2(float(cell % kColumns + square[corner].x) / float(kColumns),
                       float(cell / kColumns + square[corner].y) / float(kRows));
  const vec3 local = curtainPoint(at.x, at.y);
  const vec3 across = curtainPoint(at.x + 0.01, at.y) - local;
  const vec3 down = curtainPoint(at.x, at.y + 0.01) - local;
  const vec3 n = normalize(cross(across, down));
  const vec4 turn = scene.rows[57];
  faceNormal = vec3(n.x * turn.x + n.z * turn.z, n.y, n.x * turn.y + n.z * turn.w);
  material = 9.0;
  worldPoint = homesteadToWorld(local);
  gl_Position = clipOf(worldPoint);
}
