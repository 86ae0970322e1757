#version 460
// The visitor: porcelain lit warm by the star on one side and left in the blue dark of space on the other,
// rimmed by the glow behind it. Where the star stands between it and the camera it is hidden.
#extension GL_GOOGLE_include_directive : require
#define SUN_BLOCK_BINDING 16
#include "sunBlock.glsl"
layout(location = 0) in vec3 scenePoint;
layout(location = 1) in vec3 surfaceNormal;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 eye = sunEye();
  const vec3 toPoint = scenePoint - eye;
  const float distanceToPoint = length(toPoint);
  const float star = sunHitStar(eye, toPoint / distanceToPoint);
  if (star > 0.0 && star < distanceToPoint) discard;
  vec3 n = normalize(surfaceNormal);
  const vec3 toEye = -toPoint / distanceToPoint;
  if (dot(n, toEye) < 0.0) n = -n;
  const vec3 toStar = normalize(-scenePoint);
  const float reach = 1.0 / max(dot(scenePoint, scenePoint), 1.0);
  const vec3 starlight = vec3(1.0, 0.78, 0.5) * (1.2 + 6.0 * reach);
  const float lit = max(dot(n, toStar), 0.0);
  const float glint = pow(max(dot(n, normalize(toStar + toEye)), 0.0), 48.0);
  const float rim = pow(1.0 - max(dot(n, toEye), 0.0), 3.0);
  const vec3 porcelain = vec3(0.82, 0.80, 0.76);
  const vec3 shade = porcelain * (0.025 * vec3(0.5, 0.6, 1.0) + 0.6 * lit * starlight) + glint * starlight * 0.8 +
                     rim * vec3(0.9, 0.45, 0.15) * 0.35;
  colour = vec4(shade, 1.0);
}
