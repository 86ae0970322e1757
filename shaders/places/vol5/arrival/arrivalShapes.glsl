// The 1906 arrival's shapes as the vertex functions read them: the shared vertex list (eight floats a vertex:
// position, normal, texture coordinate) and the placed-shape records of the frame (forty words each: shape,
// shade, look, 0; the placement's three rows; the same again; the normal matrix's three rows).
// The vertex functions read them at bindings 0 and 1; others name their own (ARRIVAL_VERTICES_BINDING,
// ARRIVAL_PLACED_BINDING).
#ifndef ARRIVAL_SHAPES_GLSL
#define ARRIVAL_SHAPES_GLSL

#ifndef ARRIVAL_VERTICES_BINDING
#define ARRIVAL_VERTICES_BINDING 0
#define ARRIVAL_PLACED_BINDING 1
#endif

layout(std430, set = 0, binding = ARRIVAL_VERTICES_BINDING) readonly buffer ArrivalVertices { float values[]; }
arrivalVertices;
layout(std430, set = 0, binding = ARRIVAL_PLACED_BINDING) readonly buffer ArrivalPlaced { uint words[]; }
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

vec3 arrivalPlacedDirection(uint placed, vec3 d) {
  return vec3(dot(arrivalPlacementRow(placed, 0u).xyz, d), dot(arrivalPlacementRow(placed, 1u).xyz, d),
              dot(arrivalPlacementRow(placed, 2u).xyz, d));
}

uint arrivalPlacedWord(uint placed, uint word) { return arrivalPlaced.words[40u * placed + word]; }

vec3 arrivalPlacedPoint(uint placed, vec3 p) {
  const vec4 p1 = vec4(p, 1.0);
  return vec3(dot(arrivalPlacementRow(placed, 0u), p1), dot(arrivalPlacementRow(placed, 1u), p1),
              dot(arrivalPlacementRow(placed, 2u), p1));
}

#endif
