#version 460
#extension GL_GOOGLE_include_directive : require
// Ze Zero's ships for graphics that draw them at half the picture's size: the longest two thirds of the waves.
#define LA_BOCA_WAVES 16
#include "laBocaLive.glsl"
