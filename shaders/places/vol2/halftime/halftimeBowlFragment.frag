#version 460
// The stadium's surfaces in the light of the hour.
#extension GL_GOOGLE_include_directive : require
#define LUM_HALFTIME_BINDING 16
#include "halftimeScene.glsl"
#include "halftimeBowl.glsl"

layout(location = 0) in vec3 scenePoint;
layout(location = 1) in vec3 sceneNormal;
layout(location = 2) flat in int material;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(exposed(surfaceColour(scenePoint, sceneNormal, material)), 1.0); }
