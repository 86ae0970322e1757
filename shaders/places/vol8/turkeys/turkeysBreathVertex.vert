#version 460
// One breath puff: a quad round the puff's point on the screen, sized to its radius at its distance.
#extension GL_GOOGLE_include_directive : require
#define LUM_TURKEYS_BINDING 0
#include "turkeysScene.glsl"

layout(location = 0) out vec2 puffCoordinate;  // -1..1 across the quad
layout(location = 1) flat out vec3 puffLook;  // alpha, random, how much the puff faces the sun

void main() {
  const int base = 28 + 8 * gl_InstanceIndex;
  const vec3 position = word3(base);
  const float radius = word(base + 3);
  const vec3 relative = position - eyePoint();
  const float depth = max(dot(forwardAxis(), relative), 0.01);
  const vec2 centre = vec2(dot(rightAxis(), relative) / (depth * tanHalfFov() * aspectRatio()),
                           dot(upAxis(), relative) / (depth * tanHalfFov()));
  const vec2 halfSize = vec2(radius / (depth * tanHalfFov() * aspectRatio()), radius / (depth * tanHalfFov()));
  const vec2 corners[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, -1.0), vec2(1.0, 1.0),
                                  vec2(-1.0, 1.0));
  const vec2 corner = corners[gl_VertexIndex % 6];
  gl_Position = vec4(centre + corner * halfSize, 0.0, 1.0);
  puffCoordinate = corner;
  puffLook = vec3(word(base + 4), word(base + 5), max(dot(normalize(relative), sunDirection()), 0.0));
}
