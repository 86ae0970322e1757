// The homestead's parts from the house buffer at vertex buffer 4 (four vec4 a part: centre with the material
// number, then the three half-axes): boxes of 36 vertices and wedges of 24, each face with its outward normal.
#ifndef CLOTHESLINE_HOUSE_GLSL
#define CLOTHESLINE_HOUSE_GLSL

layout(std430, set = 0, binding = 4) readonly buffer HouseParts { vec4 entries[]; } house;

vec3 houseBoxCorner(int vertex, out vec3 normal, out float material) {
  const int part = vertex / 36;
  const vec4 centre = house.entries[4 * part];
  material = centre.w;
  return boxCorner(centre.xyz, house.entries[4 * part + 1].xyz, house.entries[4 * part + 2].xyz,
                   house.entries[4 * part + 3].xyz, vertex % 36, normal);
}

// A wedge: the triangle c - a - b, c + a - b, c + b swept from -d to +d; two ends, then three sides.
vec3 houseWedgeCorner(int vertex, out vec3 normal, out float material) {
  const int part = vertex / 24;
  const vec4 centre = house.entries[4 * part];
  material = centre.w;
  const vec3 c = centre.xyz;
  const vec3 a = house.entries[4 * part + 1].xyz;
  const vec3 b = house.entries[4 * part + 2].xyz;
  const vec3 d = house.entries[4 * part + 3].xyz;
  const vec3 corners[3] = vec3[3](c - a - b, c + a - b, c + b);
  const int k = vertex % 24;
  vec3 p;
  vec3 n;
  if (k < 6) {
    const float side = k < 3 ? -1.0 : 1.0;
    p = corners[k % 3] + side * d;
    n = side * cross(corners[1] - corners[0], corners[2] - corners[0]);
  } else {
    const int edge = (k - 6) / 6;
    const int q = (k - 6) % 6;
    const vec3 from = corners[edge];
    const vec3 to = corners[(edge + 1) % 3];
    const ivec2 square[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
    p = mix(from, to, float(square[q].x)) + (square[q].y == 0 ? -d : d);
    n = cross(to - from, d);
    const vec3 inward = (corners[0] + corners[1] + corners[2]) / 3.0 - from;
    if (dot(n, inward) > 0.0) n = -n;
  }
  if (k < 6 && dot(n, p - (c - b / 3.0)) < 0.0) n = -n;
  normal = normalize(n);
  return p;
}

#endif
