#version 460
// Writes the outward normals of a baked shoe's vertices.
#extension GL_GOOGLE_include_directive : require
#include "feetShapes.glsl"
#define VOLUME_BAKE_NORMALS
#include "volumeBake.glsl"
