#version 460
// A bark vertex of every tree of a batch, swayed with its branch and seen from the sun.
#extension GL_GOOGLE_include_directive : require
#include "orchardTree.glsl"

void main() { gl_Position = orchardSunClip(orchardBarkPoint().world); }
