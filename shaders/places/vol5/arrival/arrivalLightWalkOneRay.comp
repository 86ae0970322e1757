#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The listed pixels walked on a device that draws with the processor: the open sky's share from one short ray.
#define ARRIVAL_OPEN_ONE_RAY
#include "arrivalLightWalk.glsl"
