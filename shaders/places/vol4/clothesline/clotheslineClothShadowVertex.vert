#version 460
// The washing in the sun's shadow map.
#extension GL_GOOGLE_include_directive : require
#define CLOTHESLINE_BLOCK_BINDING 0
#include "clotheslineScene.glsl"

layout(std430, set = 0, binding = 1) readonly buffer ClothPositions { vec4 positions[]; };

void main() { gl_Position = sunClipOf(positions[gl_VertexIndex].xyz); }
