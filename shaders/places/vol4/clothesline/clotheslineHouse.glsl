// The homestead's parts from the house buffer at vertex buffer 4, or the moving props' at 5 when
// CLOTHESLINE_PARTS_BINDING says so (four vec4 a part: centre with the material number, then the three
// half-axes): boxes of 36 vertices and wedges of 24, each face with its outward normal.
#ifndef CLOTHESLINE_HOUSE_GLSL
#define CLOTHESLINE_HOUSE_GLSL

#ifndef CLOTHESLINE_PARTS_BINDING
#define CLOTHESLINE_PARTS_BINDING 4
#endif

layout(std430, set = 0, binding = CLOTHESLINE_PARTS_BINDING) readonly buffer HouseParts { vec4 entries[]; } house;

// `v` turned by `angle` about the unit `axis` (Rodrigues).
vec3 turnedAbout(vec3 v, vec3 axis, float angle) {
  const float c = cos(angle), s = sin(angle);
  return v * c + cross(axis, v) * s + axis * dot(axis, v) * (1.0 - c);
}

// The two still parts that move: the windmill's wheel (material 21) turns about its hub as the wind has blown
// (rows 66 and 67), and the weathervane's arrow and figure (material 22) swing about the vane's rod (row 68).
// The vane's angle rests at 2.8622532; one radian less points the arrow, built along +x, into the wind's base
// direction.
void moveTurningPart(inout vec3 p, inout vec3 n, float material) {
  if (abs(material - 21.0) < 0.5) {
    const vec4 hub = scene.rows[66];
    const vec3 axis = normalize(scene.rows[67].xyz);
    p = hub.xyz + turnedAbout(p - hub.xyz, axis, hub.w);
    n = turnedAbout(n, axis, hub.w);
  } else if (abs(material - 22.0) < 0.5) {
    const vec4 rod = scene.rows[68];
    p = rod.xyz + turnedAbout(p - rod.xyz, vec3(0.0, 1.0, 0.0), rod.w - 1.0);
    n = turnedAbout(n, vec3(0.0, 1.0, 0.0), rod.w - 1.0);
  }
}

vec3 houseBoxCorner(int vertex, out vec3 normal, out float material) {
  const int part = vertex / 36;
  const vec4 centre = house.entries[4 * part];
  material = centre.w;
  vec3 p = boxCorner(centre.xyz, house.entries[4 * part + 1].xyz, house.entries[4 * part + 2].xyz,
                     house.entries[4 * part + 3].xyz, vertex % 36, normal);
  moveTurningPart(p, normal, material);
  return p;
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
