#version 460
// The trebuchet's timber and iron under the spotlight, with a faint grain along the wood.
#extension GL_GOOGLE_include_directive : require
#define CLONES_BLOCK_BINDING 16
#include "clonesShared.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) flat in vec3 normal;
layout(location = 2) flat in vec3 paint;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 n = dot(normal, clonesEye() - worldPoint) >= 0.0 ? normal : -normal;
  const float grain = 0.9 + 0.1 * sin(dot(worldPoint, vec3(23.0, 7.0, 19.0)));
  colour = vec4(paint * grain * clonesLight(worldPoint, n) * 1.5, 1.0);
}
