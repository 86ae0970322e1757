#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// The hearth composed on the screen at its own size, the kettle's outline softened over its pixels.
#include "woodFireCompose.glsl"
