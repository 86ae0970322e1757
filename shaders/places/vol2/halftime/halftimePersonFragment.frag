#version 460
// A face of a person in the crowd, in the light of the hour.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 16
#include "halftimeScene.glsl"

layout(location = 0) in vec3 scenePoint;
layout(location = 1) in vec3 sceneNormal;
layout(location = 2) flat in vec3 albedo;
layout(location = 0) out vec4 colour;

void main() {
  colour = vec4(exposed(inAir(albedo * lightAt(normalize(sceneNormal), scenePoint), scenePoint)), 1.0);
}
