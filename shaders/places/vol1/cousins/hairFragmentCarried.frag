#version 460
#extension GL_GOOGLE_include_directive : require
// A cousin's hair in the room without the lamp's shadow, for the plainer hair pipeline.
#include "hairStrandFragment.glsl"
