#version 460
// The two washing lines: each a thin ribbon between its ends on the crossbars (rows 6 to 9), turned to face the
// eye and kept at least a pixel wide.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"

layout(location = 0) out vec3 worldPoint;
layout(location = 1) out float across;

void main() {
  const int line = gl_VertexIndex / 6;
  const int k = gl_VertexIndex % 6;
  const vec2 square[6] = vec2[6](vec2(0, -1), vec2(1, -1), vec2(1, 1), vec2(0, -1), vec2(1, 1), vec2(0, 1));
  const vec4 a = scene.rows[6 + 2 * line];
  const vec4 b = scene.rows[7 + 2 * line];
  const vec3 along = b.xyz - a.xyz;
  const vec3 point = a.xyz + along * square[k].x;
  const vec3 toEye = normalize(eyePoint() - point);
  const vec3 side = normalize(cross(along, toEye));
  const float pixel = scene.rows[53].w * length(eyePoint() - point);
  const float halfWidth = max(a.w, 0.6 * pixel);
  worldPoint = point + side * halfWidth * square[k].y;
  across = square[k].y;
  gl_Position = clipOf(worldPoint);
}
