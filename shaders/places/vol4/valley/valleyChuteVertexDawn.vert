#version 460
// The vertex function of the valley at dawn; the body is valleyChute.glsl.
#extension GL_EXT_control_flow_attributes : require
#extension GL_GOOGLE_include_directive : require
#define VALLEY_DAWN 1
#define VALLEY_VERTEX 1
#define VALLEY_BLOCK_BINDING 0
#include "valleyChute.glsl"
