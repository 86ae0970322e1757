#version 460
#extension GL_GOOGLE_include_directive : require
// This painting's lamp groups, traced as the shared diorama of its framing.
#include "paintingDiorama.glsl"
void main() { dioramaPass(); }
