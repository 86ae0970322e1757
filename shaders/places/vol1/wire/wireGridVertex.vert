#version 460
// The surface built on the graphics chip from the vertex index alone: the band table says which band of rows a
// vertex falls in and how finely that band is cut; the corner is then found exactly as the processor's builder
// walks the bands (cell, sub-row, piece, six corners), seams rounded onto the coarser neighbour, and the height
// sampled by Catmull-Rom over the smeared heights.
#extension GL_GOOGLE_include_directive : require
#include "wireBlock.glsl"
#include "wireSurfaceOut.glsl"
#include "wireSample.glsl"
layout(std430, set = 0, binding = 2) readonly buffer Bands { uvec2 rows[]; } bands;

const ivec2 kCorners[6] = ivec2[6](ivec2(0, 0), ivec2(0, 1), ivec2(1, 0), ivec2(1, 0), ivec2(0, 1), ivec2(1, 1));

float seamed(int q, uint factor, uint neighbour) {
  const float fraction = float(q) / float(factor);
  if (neighbour >= factor) return fraction;
  return round(fraction * float(neighbour)) / float(neighbour);
}

void main() {
  const uint index = uint(gl_VertexIndex);
  int band = 0;
  while (band + 1 < kWireRows - 1 && bands.rows[band + 1].x <= index) ++band;
  const uint factor = bands.rows[band].y;
  const uint perCell = 6u * factor * factor;
  const uint local = index - bands.rows[band].x;
  const int cell = int(local / perCell);
  const uint inCell = local % perCell;
  const ivec2 corner = kCorners[inCell % 6u];
  const int subRow = int((inCell / 6u) / factor) + corner.x;
  const int piece = int((inCell / 6u) % factor) + corner.y;
  const uint previous = band > 0 ? bands.rows[band - 1].y : factor;
  const uint next = band + 1 < kWireRows - 1 ? bands.rows[band + 1].y : factor;
  const uint neighbour = subRow == 0 ? previous : (subRow == int(factor) ? next : factor);
  const float row = float(band) + float(subRow) / float(factor);
  const float column = float(cell) + seamed(piece, factor, neighbour);

  wireEmitAt(row, column);
}
