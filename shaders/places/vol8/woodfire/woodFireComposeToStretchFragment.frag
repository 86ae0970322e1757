#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// The hearth composed smaller for the processor's stretch, which draws the kettle's outline at the screen's pixels.
#define WOOD_FIRE_OUTLINE_STRETCHED
#include "woodFireCompose.glsl"
