#version 460
#extension GL_GOOGLE_include_directive : require
// The lacemaker's bobbins and her curtain for a device that draws with the processor, where every pixel's look
// for sixteen bobbins is dear: the bobbins looked for only where the eye's way passes near them, the same picture.
#define DUTCH_LACE_BOBBINS_NEAR 1
#include "dutchLaceLive.glsl"
