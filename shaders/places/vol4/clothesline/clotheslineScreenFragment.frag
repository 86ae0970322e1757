#version 460
// The porch's insect screens: a fine dark mesh that greys what lies behind it, a little brighter in the sun.
#extension GL_GOOGLE_include_directive : require
#include "clotheslineLight.glsl"

layout(location = 0) in vec3 worldPoint;
layout(location = 1) flat in vec3 faceNormal;
layout(location = 2) flat in float material;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 n = normalize(faceNormal);
  const vec3 mesh = litSurface(vec3(0.12, 0.12, 0.12), n, sunLit(worldPoint + n * 0.03), 1.0, 0.3);
  const vec3 toEye = normalize(eyePoint() - worldPoint);
  const float glance = 1.0 - abs(dot(n, toEye));
  colour = vec4(filmed(mesh).rgb, clamp(0.45 + 0.4 * glance, 0.0, 0.9));
}
