#version 460
#extension GL_GOOGLE_include_directive : require
// One round of the smoothing of this painting's lamp groups.
#include "paintingSmooth.glsl"
void main() { smoothRound(); }
