#version 460
// A corner of the tank grid lifted by the shared height field.
#extension GL_GOOGLE_include_directive : require
#include "burbleBlock.glsl"
#include "burbleWaterVaryings.glsl"
#include "burbleFieldSample.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Grid { float values[]; } grid;

void main() {
  const vec2 point = vec2(grid.values[5 * gl_VertexIndex], grid.values[5 * gl_VertexIndex + 2]) + burbleGridCentre();
  burbleEmit(point, burbleFieldAt(point));
}
