#version 460
// A flag's cloth, lit from either side, with a pale band near the pole.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 16
#include "halftimeScene.glsl"

layout(location = 0) in vec3 scenePoint;
layout(location = 1) in vec3 sceneNormal;
layout(location = 2) flat in vec3 albedo;
layout(location = 3) in float along;
layout(location = 0) out vec4 colour;

void main() {
  vec3 n = normalize(sceneNormal);
  if (dot(n, cameraPoint() - scenePoint) < 0.0) n = -n;
  const vec3 cloth = mix(albedo, vec3(0.85), step(along, 0.08) * 0.6);
  colour = vec4(exposed(inAir(cloth * lightAt(n, scenePoint), scenePoint)), 1.0);
}
