// The 1906 arrival's shapes as the vertex functions read them: the shared vertex list (eight floats a vertex:
// position, normal, texture coordinate) and the placed-shape records of the frame (forty words each: shape,
// shade, look, 0; the placement's three rows; the same again; the normal matrix's three rows).
#ifndef ARRIVAL_SHAPES_GLSL
#define ARRIVAL_SHAPES_GLSL

layout(std430, set = 0, binding = 0) readonly buffer ArrivalVertices { float values[]; }
arrivalVertices;
layout(std430, set = 0, binding = 1) readonly buffer ArrivalPlaced { uint words[]; }
arrivalPlaced;

vec3 arrivalVertexPosition(uint vertex) {
  return vec3(arrivalVertices.values[8u * vertex], arrivalVertices.values[8u * vertex + 1u],
              arrivalVertices.values[8u * vertex + 2u]);
}

vec4 arrivalPlacementRow(uint placed, uint row) {
  const uint at = 40u * placed + 4u + 4u * row;
  return uintBitsToFloat(uvec4(arrivalPlaced.words[at], arrivalPlaced.words[at + 1u], arrivalPlaced.words[at + 2u],
                               arrivalPlaced.words[at + 3u]));
}

vec3 arrivalPlacedPoint(uint placed, vec3 p) {
  const vec4 p1 = vec4(p, 1.0);
  return vec3(dot(arrivalPlacementRow(placed, 0u), p1), dot(arrivalPlacementRow(placed, 1u), p1),
              dot(arrivalPlacementRow(placed, 2u), p1));
}

#endif
