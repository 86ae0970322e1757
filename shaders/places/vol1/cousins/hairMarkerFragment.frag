#version 460
#extension GL_GOOGLE_include_directive : require
// A flat colour: a phone's glowing face, a dark trim, or a piece of the axes.
#define HAIR_BLOCK_BINDING 16
#include "hairShared.glsl"
layout(location = 0) out vec4 colour;

void main() { colour = vec4(hairColour(), 1.0); }
