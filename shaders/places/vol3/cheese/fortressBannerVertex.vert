#version 460
// The cloth banner over the cheese: 23 by 5 quads between the cloth's points, each lit by the facing of its
// corner's neighbours.
#extension GL_GOOGLE_include_directive : require
#include "fortress.glsl"
layout(std430, set = 0, binding = 0) readonly buffer Cloth {
  vec4 head;  // picture aspect, label aspect, 1, 0
  vec4 points[144];
} cloth;
layout(location = 0) out vec2 cell;
layout(location = 1) out float light;

vec3 point(int row, int column) { return cloth.points[clamp(row, 0, 5) * 24 + clamp(column, 0, 23)].xyz; }

void main() {
  const vec2 corners[6] = vec2[6](vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1));
  const int quad = gl_VertexIndex / 6;
  const ivec2 at = ivec2(quad % 23, quad / 23) + ivec2(corners[gl_VertexIndex % 6]);
  const vec3 p = point(at.y, at.x);
  const vec3 across = point(at.y, at.x + 1) - point(at.y, at.x - 1);
  const vec3 down = point(at.y + 1, at.x) - point(at.y - 1, at.x);
  const vec3 n = normalize(cross(down, across));
  light = 0.45 + 0.55 * abs(dot(n, kToSun));
  cell = vec2(float(at.x) / 23.0, float(at.y) / 5.0);
  gl_Position = fortressClip(p, cloth.head.x);
}
