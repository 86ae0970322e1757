// The fliers' posed vertices at vertex buffer 6, two vec4 a vertex: the world point with the material number,
// then the normal. The processor poses them every frame; the index buffer picks them.
#ifndef CLOTHESLINE_FLIERS_GLSL
#define CLOTHESLINE_FLIERS_GLSL

layout(std430, set = 0, binding = 6) readonly buffer PosedFliers { vec4 entries[]; } fliers;

vec3 flierPoint(int vertex, out vec3 normal, out float material) {
  const vec4 point = fliers.entries[2 * vertex];
  normal = fliers.entries[2 * vertex + 1].xyz;
  material = point.w;
  return point.xyz;
}

#endif
