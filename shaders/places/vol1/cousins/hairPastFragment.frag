#version 460
#extension GL_GOOGLE_include_directive : require
// The room's picture, softened over the heads, laid half over what the last frames left: moving hair trails.
#include "hairSoften.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(hairSoftened(pictureCoordinate).rgb, 0.5); }
