#version 460
// A moving tile with a far streamer in it, drawn from nothing: the whole picture, as the one-pass print draws it.
#extension GL_GOOGLE_include_directive : require
#include "carpPrint.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(onPaper(fromStage(vec3(0.0), carpPlace(gl_FragCoord.xy), 0), gl_FragCoord.xy), 1.0); }
