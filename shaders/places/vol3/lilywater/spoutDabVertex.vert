#version 460
// The pond's dabs on a grid of 256 by 192.
#extension GL_GOOGLE_include_directive : require
#define SPOUT_DAB_GRID vec2(256.0, 192.0)
#define SPOUT_DAB_SPREAD 1.0
#include "spoutDab.glsl"
