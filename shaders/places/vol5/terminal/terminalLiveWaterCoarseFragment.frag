#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The fountain's water on a device that draws with the processor: each stream followed through half as many
// moments, twice as far apart.
#define TERMINAL_WATER_SAMPLES 12
#include "terminalLiveWater.glsl"
