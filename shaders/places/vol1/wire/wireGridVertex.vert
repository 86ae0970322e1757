#version 460
// The surface built on the graphics chip from the vertex index alone: the band table says which band of rows a
// vertex falls in and how finely that band is cut; the corner is then found exactly as the processor's builder
// walks the bands (cell, sub-row, piece, six corners), seams rounded onto the coarser neighbour, and the height
// sampled by Catmull-Rom over the smeared heights.
#extension GL_GOOGLE_include_directive : require
#include "wireBlock.glsl"
#include "wireSurfaceOut.glsl"
layout(std430, set = 0, binding = 1) readonly buffer Heights { float values[]; } heights;
layout(std430, set = 0, binding = 2) readonly buffer Bands { uvec2 rows[]; } bands;

const ivec2 kCorners[6] = ivec2[6](ivec2(0, 0), ivec2(0, 1), ivec2(1, 0), ivec2(1, 0), ivec2(0, 1), ivec2(1, 1));

float heightAt(int row, int column) {
  return heights.values[clamp(row, 0, kWireRows - 1) * kWireColumns + clamp(column, 0, kWireColumns - 1)];
}

vec4 basis(float s) {
  return 0.5 * vec4(-s + 2.0 * s * s - s * s * s, 2.0 - 5.0 * s * s + 3.0 * s * s * s,
                    s + 4.0 * s * s - 3.0 * s * s * s, -s * s + s * s * s);
}

vec4 slopeBasis(float s) {
  return 0.5 * vec4(-1.0 + 4.0 * s - 3.0 * s * s, -10.0 * s + 9.0 * s * s, 1.0 + 8.0 * s - 9.0 * s * s,
                    -2.0 * s + 3.0 * s * s);
}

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

  const int i = int(floor(row)), k = int(floor(column));
  const vec4 across = basis(column - float(k)), acrossSlope = slopeBasis(column - float(k));
  vec4 value, slope;
  for (int n = 0; n < 4; ++n) {
    const vec4 p = vec4(heightAt(i - 1 + n, k - 1), heightAt(i - 1 + n, k), heightAt(i - 1 + n, k + 1),
                        heightAt(i - 1 + n, k + 2));
    value[n] = dot(p, across);
    slope[n] = dot(p, acrossSlope);
  }
  const float t = row - float(i);
  const float height = dot(value, basis(t));
  const float nx = -dot(slope, basis(t)) / kColumnWidth;
  const float nz = dot(value, slopeBasis(t)) / kRowDepth;

  worldPoint = vec3(wireX(column), height - wireDrop(row), wireZ(row));
  surfaceNormal = normalize(vec3(nx, 1.0, nz));
  groundHeight = height;
  groundRow = row;
  groundColumn = column / 255.0;
  gl_Position = wireViewProjection() * vec4(worldPoint, 1.0);
}
