#version 460
// A point of one tessellated patch: patch p covers cell p mod 255 of band p / 255. Across the patch (the
// tessellator's u) runs along the columns, down it (v) away from the eye, so its fourth edge, v = 1, is the
// band's far edge, cut as finely as the next band's near edge. Equal spacing at whole factors puts every point
// where the processor's builder puts its corners.
#extension GL_GOOGLE_include_directive : require
layout(quads, equal_spacing, ccw) in;
#include "wireBlock.glsl"
#include "wireSurfaceOut.glsl"
#include "wireSample.glsl"
layout(location = 0) in uint patchNumber[];

void main() {
  const int patchIndex = int(patchNumber[0]);
  const int cells = kWireColumns - 1;
  wireEmitAt(float(patchIndex / cells) + gl_TessCoord.y, float(patchIndex % cells) + gl_TessCoord.x);
}
