#version 460
// The formation's smoke alone, drawn into its smaller picture: the light and how much of the backdrop it hides.
#extension GL_GOOGLE_include_directive : require
#include "formationScene.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = smokeAt(pictureCoordinate); }
