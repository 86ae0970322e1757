#version 460
// A point of one of the 48 × 48 one-unit water patches, subdivided as finely as the rings there need, lifted by
// the shared height field. Outer levels 0 to 3 are the patch's edges at its west, south, east and north side.
#extension GL_GOOGLE_include_directive : require
layout(quads, fractional_odd_spacing, ccw) in;
#include "burbleBlock.glsl"
#include "burbleWaterVaryings.glsl"
#include "burbleFieldSample.glsl"
layout(location = 0) in uint patchNumber[];

void main() {
  const int side = burblePatchesASide();
  const int patchIndex = int(patchNumber[0]);
  const vec2 corner = vec2(patchIndex % side, patchIndex / side) - burbleHalfGrid();
  const vec2 point = burbleGridCentre() + corner + gl_TessCoord.xy;
  burbleEmit(point, burbleFieldAt(point));
}
