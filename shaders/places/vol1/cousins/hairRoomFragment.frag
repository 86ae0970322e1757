#version 460
#extension GL_GOOGLE_include_directive : require
// A dark surface of the cinema, its grey lit by the film's light and the lamp.
#define HAIR_BLOCK_BINDING 16
#include "hairShared.glsl"
#include "hairRoomLight.glsl"
layout(location = 0) in vec2 quadPoint;
layout(location = 1) in vec3 worldPoint;
layout(location = 2) flat in vec3 worldNormal;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(hairColour() * hairRoomLight(worldPoint, worldNormal) * 3.0, 1.0); }
