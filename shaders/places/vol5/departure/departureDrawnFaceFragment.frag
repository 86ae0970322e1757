#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_ARB_shader_stencil_export : require
// What each pixel of the still hall meets, drawn: the maps' first texels, and the pixel's mirror plane (its index
// + 1) written straight into the stencil.
#include "departureDrawnFace.glsl"
void main() { gl_FragStencilRefARB = departureFaceMet() + 1; }
