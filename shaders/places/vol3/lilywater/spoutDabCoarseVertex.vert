#version 460
// The pond's dabs on a grid of 128 by 96, for a device that draws with the processor: a quarter as many, each
// about 1.4 times as long and wide as the finer grid's, so that its vertex stage reads the pond a quarter as often
// and its blending covers half the pixels, the smooth pond showing where strokes part.
#extension GL_GOOGLE_include_directive : require
#define SPOUT_DAB_GRID vec2(128.0, 96.0)
#define SPOUT_DAB_SPREAD 0.7
#include "spoutDab.glsl"
