#version 460
// A puff of smoke: a soft round cloud warmed by the evening light.
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 puff;
layout(location = 0) out vec4 colour;

void main() {
  const float r = length(corner);
  if (r > 1.0) discard;
  const float soft = (1.0 - r * r) * (0.8 + 0.2 * corner.y);
  // Blending takes premultiplied colour.
  colour = vec4(vec3(puff.x) * vec3(1.0, 0.9, 0.82) * puff.y * soft, puff.y * soft);
}
