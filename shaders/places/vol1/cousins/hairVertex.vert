#version 460
#extension GL_GOOGLE_include_directive : require
// A corner of a ribbon of a cousin's hair, in the room.
#include "hairStrandVertex.glsl"
