#version 460
// Samples one of Dancing's shoes on one slab of its grid.
#extension GL_GOOGLE_include_directive : require
#include "feetShapes.glsl"
#define VOLUME_BAKE_SAMPLE
#include "volumeBake.glsl"
