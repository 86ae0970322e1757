#version 460
#extension GL_EXT_control_flow_attributes : require
#extension GL_GOOGLE_include_directive : require
#extension GL_KHR_shader_subgroup_quad : require
// The little doors for a device whose fragments vote per quad: a quad works a door out when any of its four
// pixels lies within the door's reach, so that the four stay together through the door's work.
bool quadAny(bool inside) {
  return inside || subgroupQuadSwapHorizontal(inside) || subgroupQuadSwapVertical(inside) ||
         subgroupQuadSwapDiagonal(inside);
}
#define doorSeen(inside) quadAny(inside)
#include "littleDoors.glsl"
