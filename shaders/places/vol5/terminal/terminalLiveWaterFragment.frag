#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The fountain's water, each stream followed through 24 moments of the valves' record.
#define TERMINAL_WATER_SAMPLES 24
#include "terminalLiveWater.glsl"
