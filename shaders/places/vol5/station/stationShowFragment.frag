#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// The Filling Station on screen, with every one of the lamp's 300 flies.
#define STATION_FLIES_DRAWN 300
#include "stationShow.glsl"
