#version 460
// A spark: a soft round glow added onto the picture.
layout(location = 0) in vec3 sparkColour;
layout(location = 1) in vec2 corner;
layout(location = 0) out vec4 colour;

void main() {
  const float glow = exp(-dot(corner, corner) * 3.0);
  colour = vec4(sparkColour * glow, glow);
}
