#version 460
// A piece's shadow, deep under a piece that lies, paler under one in the air and gone under one hopping high, so
// that a cloud of flying pieces does not darken the felt.
layout(location = 0) in float height;
layout(location = 0) out vec4 colour;

void main() {
  const float strength = mix(0.5, 0.0, smoothstep(0.0, 0.16, height));
  colour = vec4(0.0, 0.0, 0.0, strength);
}
