#version 460
// A corner of the tank or reference grid, lifted by every live drop's ring summed right here.
#extension GL_GOOGLE_include_directive : require
#include "burbleBlock.glsl"
#include "burbleWaterVaryings.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Grid { float values[]; } grid;
layout(std430, set = 0, binding = 2) readonly buffer Drops { BurbleDrop drops[]; } drops;

void main() {
  const vec2 point = vec2(grid.values[5 * gl_VertexIndex], grid.values[5 * gl_VertexIndex + 2]) + burbleGridCentre();
  BurbleWater water = burbleNoWater();
  for (int i = 0; i < burbleLiveDrops(); ++i) {
    vec2 offset;
    float radius, age, tau;
    if (burbleRingAt(drops.drops[i], point, offset, radius, age, tau)) {
      burbleAddRing(water, drops.drops[i], offset, radius, burbleRing(age, tau));
    }
  }
  burbleEmit(point, water);
}
