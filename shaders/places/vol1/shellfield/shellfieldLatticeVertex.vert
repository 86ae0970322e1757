#version 460
// A corner of a lattice tube: corner v is side v mod 16 of the ring round tube point v / 16, in the plane of the
// point's normal and binormal at its radius.
#extension GL_GOOGLE_include_directive : require
#include "shellfieldBlock.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Lattice { float values[]; } lattice;
layout(location = 0) out vec3 worldPoint;
layout(location = 1) out vec3 tubeColour;
layout(location = 2) out vec3 around;

const float kTau = 6.28318530718;

vec3 triple(int at) { return vec3(lattice.values[at], lattice.values[at + 1], lattice.values[at + 2]); }

void main() {
  const int at = (gl_VertexIndex / 16) * 13;
  const float angle = float(gl_VertexIndex % 16) * (kTau / 16.0);
  around = cos(angle) * triple(at + 3) + sin(angle) * triple(at + 6);
  worldPoint = triple(at) + lattice.values[at + 12] * around;
  tubeColour = triple(at + 9);
  gl_Position = shellViewProjection() * vec4(worldPoint, 1.0);
}
