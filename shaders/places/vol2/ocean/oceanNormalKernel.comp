#version 460
// Writes the outward normals of a baked Sea shape's vertices.
#extension GL_GOOGLE_include_directive : require
#include "oceanShapes.glsl"
#define VOLUME_BAKE_NORMALS
#include "volumeBake.glsl"
