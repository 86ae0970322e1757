#version 460
// Samples the test shapes of the volume bake on one slab of its grid.
#extension GL_GOOGLE_include_directive : require
#include "kernelsVolumeField.glsl"
#define VOLUME_BAKE_SAMPLE
#include "volumeBake.glsl"
