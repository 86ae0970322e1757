#version 460
// The fragment function of the valley by day; the body is valleyBalloon.glsl.
#extension GL_EXT_control_flow_attributes : require
#extension GL_GOOGLE_include_directive : require
#define VALLEY_DAWN 0
#define VALLEY_VERTEX 0
#define VALLEY_BLOCK_BINDING 16
#include "valleyBalloon.glsl"
