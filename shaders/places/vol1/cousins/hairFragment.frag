#version 460
#extension GL_GOOGLE_include_directive : require
// A cousin's hair in the room, shadowed by the hair nearer the lamp.
#define HAIR_SHADOWED 1
#include "hairStrandFragment.glsl"
