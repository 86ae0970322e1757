#version 460
// Writes the outward normals of a baked test shape's vertices.
#extension GL_GOOGLE_include_directive : require
#include "kernelsVolumeField.glsl"
#define VOLUME_BAKE_NORMALS
#include "volumeBake.glsl"
