#version 460
// A soft round flake, lit by the lights it passes.
layout(location = 0) in vec2 offset;
layout(location = 1) in float shown;
layout(location = 2) in vec3 light;
layout(location = 0) out vec4 colour;

void main() {
  const float r2 = dot(offset, offset);
  if (r2 > 1.0) discard;
  const float a = shown * (1.0 - r2) * 0.85;
  colour = vec4(vec3(0.9, 0.93, 1.0) * light * a, a);
}
