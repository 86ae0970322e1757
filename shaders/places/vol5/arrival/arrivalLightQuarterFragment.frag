#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// The light on one pixel in four, the open sky's share from two short rays.
#include "arrivalLightQuarter.glsl"
