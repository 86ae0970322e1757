#version 460
// Samples one of the Sea's shapes on one slab of its grid.
#extension GL_GOOGLE_include_directive : require
#include "oceanShapes.glsl"
#define VOLUME_BAKE_SAMPLE
#include "volumeBake.glsl"
