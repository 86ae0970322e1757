#version 460
// A drop's streak: brightest along its middle and at its head, fading toward its tail.
layout(location = 0) in vec2 across;
layout(location = 1) in vec3 tint;
layout(location = 0) out vec4 colour;

void main() {
  const float core = 1.0 - abs(across.x);
  const float weight = core * core * (1.0 - 0.8 * across.y);
  colour = vec4(tint * weight, weight);
}
