#version 460
// A puff of frosty breath: a soft, torn little cloud, lit warm where the low sun shines through it.
#extension GL_GOOGLE_include_directive : require
#define LUM_TURKEYS_BINDING 16
#include "turkeysScene.glsl"

layout(location = 0) in vec2 puffCoordinate;
layout(location = 1) flat in vec3 puffLook;
layout(location = 0) out vec4 colour;

void main() {
  const float r2 = dot(puffCoordinate, puffCoordinate);
  if (r2 >= 1.0) discard;
  const float torn = 0.55 + 0.45 * fbm(puffCoordinate * 2.2 + puffLook.y * 37.0, 3);
  const float density = exp(-3.2 * r2) * (1.0 - r2) * torn;
  const float alpha = clamp(density * puffLook.x * 0.8, 0.0, 1.0);
  const vec3 tint = mix(vec3(0.82, 0.86, 0.95), vec3(1.0, 0.82, 0.66), 0.35 + 0.65 * puffLook.z);
  colour = vec4(tint * alpha, alpha);  // premultiplied, as the blending expects
}
