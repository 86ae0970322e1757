#version 460
// The fragment function of the valley at dawn; the body is valleyView.glsl.
#extension GL_EXT_control_flow_attributes : require
#extension GL_GOOGLE_include_directive : require
#define VALLEY_DAWN 1
#define VALLEY_VERTEX 0
#define VALLEY_BLOCK_BINDING 16
#define VALLEY_VIEW_SUN 1
#include "valleyView.glsl"
