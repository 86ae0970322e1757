#version 460
// The crowd as the eye sees it where the graphics cannot name the triangle a fragment belongs to: drawn without
// an index list, the vertex function reads the shape's indices itself and carries the triangle's number.
#extension GL_GOOGLE_include_directive : require
#define ARRIVAL_BLOCK_BINDING 2
#include "arrivalView.glsl"
#include "arrivalShapes.glsl"

layout(std430, set = 0, binding = 3) readonly buffer ArrivalIndices { uint indices[]; }
arrivalIndices;
layout(std430, set = 0, binding = 4) readonly buffer ArrivalDrawn {
  uint firstIndex;
  uint firstVertex;
} drawn;

layout(location = 0) flat out uint placedShape;
layout(location = 1) flat out uint triangle;

void main() {
  placedShape = uint(gl_InstanceIndex);
  triangle = uint(gl_VertexIndex) / 3u;
  const uint vertex = drawn.firstVertex + arrivalIndices.indices[drawn.firstIndex + uint(gl_VertexIndex)];
  gl_Position = arrivalClip(arrivalPlacedPoint(placedShape, arrivalVertexPosition(vertex)));
}
