#version 460
// A piece's shadow, deep under a piece that lies and paler under one high in the air.
layout(location = 0) in float height;
layout(location = 0) out vec4 colour;

void main() {
  const float strength = mix(0.5, 0.18, smoothstep(0.0, 0.25, height));
  colour = vec4(0.0, 0.0, 0.0, strength);
}
