#version 460
#extension GL_GOOGLE_include_directive : require
// A corner of a ribbon of a cousin's hair, for the plainer hair pipeline made when the first could not be.
#include "hairStrandVertex.glsl"
