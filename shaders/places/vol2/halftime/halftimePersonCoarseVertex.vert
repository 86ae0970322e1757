#version 460
// One person of the crowd in 48 corners, six a quad, a person an instance, on a device that draws with the
// processor: the torso's sides left out, hanging arms drawn as a widened torso front.
#extension GL_GOOGLE_include_directive : require
#define HALFTIME_PERSON_COARSE
#include "halftimePerson.glsl"

void main() {
  const vec2 corners[6] = vec2[6](vec2(-1, -1), vec2(1, -1), vec2(1, 1), vec2(-1, -1), vec2(1, 1), vec2(-1, 1));
  placePersonCorner(uint(gl_InstanceIndex), gl_VertexIndex / 6, corners[gl_VertexIndex % 6]);
}
