#version 460
#extension GL_GOOGLE_include_directive : require
// The room's picture on the screen, softened over the heads' hair.
#include "hairSoften.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(hairSoftened(pictureCoordinate).rgb, 1.0); }
