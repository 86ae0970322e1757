#version 460
// A crumb of the lobbed cheese, rounded and lit from the evening side.
layout(location = 0) in vec2 corner;
layout(location = 1) in vec3 paint;
layout(location = 0) out vec4 colour;

void main() {
  const float r2 = dot(corner, corner);
  if (r2 > 1.0) discard;
  const vec3 n = vec3(corner, -sqrt(1.0 - r2));
  colour = vec4(paint * (0.45 + 0.7 * max(dot(n, normalize(vec3(-0.55, 0.4, -0.75))), 0.0)), 1.0);
}
