#version 460
#extension GL_GOOGLE_include_directive : require
// This painting's guides for the smoothing of its lamp groups, from the shared diorama of its framing.
#define DIORAMA_GUIDE
#include "paintingDiorama.glsl"
void main() { dioramaGuide(); }
