#version 460
// One stage of the kept print (its number in the uniforms' fourth value): the still layers up to it, before the
// paper, which the screen passes lay over every pixel alike.
#extension GL_GOOGLE_include_directive : require
#include "carpPrint.glsl"
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() { colour = vec4(keptStage(carpPlace(gl_FragCoord.xy), int(carpFrame.frame.w + 0.5)), 1.0); }
