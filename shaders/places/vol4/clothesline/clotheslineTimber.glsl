// The T-posts' eight boxes (rows 10 to 41 of the block), 36 vertices a box, for the scene and the shadow.
#ifndef CLOTHESLINE_TIMBER_GLSL
#define CLOTHESLINE_TIMBER_GLSL

vec3 timberCorner(int vertex, out vec3 normal, out float shade) {
  const int row = 10 + 4 * (vertex / 36);
  shade = scene.rows[row].w;
  return boxCorner(scene.rows[row].xyz, scene.rows[row + 1].xyz, scene.rows[row + 2].xyz, scene.rows[row + 3].xyz,
                   vertex % 36, normal);
}

#endif
