// The Clothesline's scene block as the shaders read it (121 rows of vec4), the camera and the sun's shadow
// projections, and the boxes of the part layout. Define CLOTHESLINE_BLOCK_BINDING (0 for vertex functions, 16
// for fragment functions) before including it.
#ifndef CLOTHESLINE_SCENE_GLSL
#define CLOTHESLINE_SCENE_GLSL

layout(std430, set = 0, binding = CLOTHESLINE_BLOCK_BINDING) readonly buffer ClotheslineBlock { vec4 rows[121]; } scene;

vec4 clipOf(vec3 world) {
  return mat4(scene.rows[0], scene.rows[1], scene.rows[2], scene.rows[3]) * vec4(world, 1.0);
}

// The sun's orthographic view: x and y across the map (-1 to 1), z its depth (0 to 1).
vec4 sunClipOf(vec3 world) {
  return mat4(scene.rows[46], scene.rows[47], scene.rows[48], scene.rows[49]) * vec4(world, 1.0);
}

vec3 eyePoint() { return scene.rows[4].xyz; }
float aspectRatio() { return scene.rows[4].w; }
vec3 towardSun() { return scene.rows[5].xyz; }
vec3 sunColour() { return scene.rows[45].xyz; }
vec3 cameraRight() { return scene.rows[42].xyz; }
vec3 cameraUp() { return scene.rows[43].xyz; }
vec3 cameraForward() { return scene.rows[44].xyz; }
float tanHalfView() { return scene.rows[42].w; }

// The eye's ray through a picture coordinate (0, 0 top left, 1, 1 bottom right).
vec3 viewRay(vec2 picture) {
  const vec2 ndc = vec2(picture.x * 2.0 - 1.0, 1.0 - picture.y * 2.0);
  return normalize(cameraForward() + cameraRight() * ndc.x * tanHalfView() * aspectRatio() +
                   cameraUp() * ndc.y * tanHalfView());
}

// A homestead point (x along the lines, y up, z across) in the world.
vec3 homesteadToWorld(vec3 p) {
  const vec4 turn = scene.rows[57];
  return vec3(-1.799 + (p.x + 2.55) * turn.x + p.z * turn.z, p.y, -3.087 + (p.x + 2.55) * turn.y + p.z * turn.w);
}

// Corner `corner` (0-35) of a box of centre c and half-axes a, b, d: two triangles a face.
vec3 boxCorner(vec3 c, vec3 a, vec3 b, vec3 d, int corner, out vec3 faceNormal) {
  const int face = corner / 6;
  const int k = corner % 6;
  const ivec2 square[6] = ivec2[6](ivec2(0, 0), ivec2(1, 0), ivec2(1, 1), ivec2(0, 0), ivec2(1, 1), ivec2(0, 1));
  const vec2 st = vec2(square[k]) * 2.0 - 1.0;
  vec3 axis, u, v;
  const float side = (face & 1) == 0 ? 1.0 : -1.0;
  if (face < 2) {
    axis = a; u = b; v = d;
  } else if (face < 4) {
    axis = b; u = d; v = a;
  } else {
    axis = d; u = a; v = b;
  }
  vec3 n = normalize(cross(u, v));
  if (dot(n, axis) < 0.0) n = -n;
  faceNormal = n * side;
  return c + side * axis + st.x * u + st.y * v;
}

#endif
