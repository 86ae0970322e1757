#version 460
// An ember's streak: brightest at its head, soft across, added to what is there.
layout(location = 0) in vec3 colour;
layout(location = 1) in vec2 along;
layout(location = 0) out vec4 light;

void main() {
  const float fall = along.x * along.x * (1.0 - along.y * along.y);
  light = vec4(colour * fall, fall);
}
