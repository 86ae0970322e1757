#version 460
#extension GL_GOOGLE_include_directive : require
// The lacemaker's bobbins and her curtain, the bobbins looked for at every pixel.
#define DUTCH_LACE_BOBBINS_NEAR 0
#include "dutchLaceLive.glsl"
