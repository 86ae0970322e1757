#version 460
// One person of the crowd in 48 corners, six a quad, a person an instance.
#extension GL_GOOGLE_include_directive : require
#include "halftimePerson.glsl"

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  placePersonCorner(uint(gl_InstanceIndex), gl_VertexIndex / 6, corners[gl_VertexIndex % 6]);
}
