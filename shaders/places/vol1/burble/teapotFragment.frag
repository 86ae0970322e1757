#version 460
// The teapot far off: pale porcelain lit from the lead light's side, rimmed by the sky behind it and softened
// by the distance.
#extension GL_GOOGLE_include_directive : require
// The fragment stage reads the block at its own first buffer binding.
#define BURBLE_BLOCK_BINDING 16
#include "burbleBlock.glsl"
layout(location = 0) in vec3 worldPoint;
layout(location = 1) in vec3 surfaceNormal;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 eye = burbleEye();
  vec3 n = normalize(surfaceNormal);
  const vec3 toEye = normalize(eye - worldPoint);
  if (dot(n, toEye) < 0.0) n = -n;
  const vec3 toLead = normalize(burbleLightPlace(0) - eye + vec3(0.0, 40.0, 0.0));
  const vec3 lead = burbleLightColour(0) * (0.25 + burbleLight(0, 3) / 102.0);
  const float lit = max(dot(n, toLead), 0.0);
  const float glint = pow(max(dot(n, normalize(toLead + toEye)), 0.0), 60.0);
  const float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
  const vec3 porcelain = vec3(0.50, 0.46, 0.42);
  vec3 teapot = porcelain * (0.05 + 0.55 * lit * lead) + lead * glint * 0.6 + burbleSky(-toEye) * rim * 3.0;
  teapot += porcelain * burbleSky(n) * 2.0;
  colour = vec4(mix(teapot, burbleSky(-toEye), 0.25), 1.0);
}
