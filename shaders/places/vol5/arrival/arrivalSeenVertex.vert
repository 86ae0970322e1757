#version 460
// The crowd as the eye sees it: one instance a placed shape, drawn with the shapes' index list; the fragment
// reads the triangle's number from the graphics.
#extension GL_GOOGLE_include_directive : require
#define ARRIVAL_BLOCK_BINDING 2
#include "arrivalView.glsl"
#include "arrivalShapes.glsl"

layout(location = 0) flat out uint placedShape;

void main() {
  placedShape = uint(gl_InstanceIndex);
  gl_Position = arrivalClip(arrivalPlacedPoint(placedShape, arrivalVertexPosition(uint(gl_VertexIndex))));
}
