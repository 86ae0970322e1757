#version 460
// The whole carp print in one pass: every layer, still and moving, on its paper.
#extension GL_GOOGLE_include_directive : require
#include "carpPrint.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(onPaper(fromStage(vec3(0.0), carpPlace(gl_FragCoord.xy), 0), gl_FragCoord.xy), 1.0); }
