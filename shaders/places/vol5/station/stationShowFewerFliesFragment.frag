#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The Filling Station on screen on a device that draws with the processor, which works out every fly for every
// pixel round the lamp: a third of the flies, still a swarm about the lamp.
#define STATION_FLIES_DRAWN 100
#include "stationShow.glsl"
