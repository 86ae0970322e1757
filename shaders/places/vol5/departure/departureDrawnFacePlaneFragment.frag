#version 460
#extension GL_GOOGLE_include_directive : require
// What each pixel of the still hall meets, drawn, for graphics that cannot write a fragment's own stencil value:
// the pixel's mirror plane (its index + 1) goes to a third target, and from there into the stencil a bit a draw.
#include "departureDrawnFace.glsl"
layout(location = 2) out uint planeIndex;
void main() { planeIndex = uint(departureFaceMet() + 1); }
