#version 460
#extension GL_EXT_control_flow_attributes : require
#extension GL_GOOGLE_include_directive : require
// The little doors for a device whose fragments cannot vote together: every pixel asks for itself whether it
// lies within a door's reach.
#define doorSeen(inside) (inside)
#include "littleDoors.glsl"
