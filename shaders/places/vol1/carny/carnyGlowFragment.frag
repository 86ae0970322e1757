#version 460
// A bulb's glow, added over what is drawn: a bright core and a soft halo that fades to nothing at the square's
// edge.
layout(location = 0) in vec2 across;
layout(location = 1) flat in vec4 tint;
layout(location = 0) out vec4 colour;

void main() {
  const float r2 = dot(across, across);
  if (r2 >= 1.0) discard;
  const float halo = exp(-r2 * 7.0) * (1.0 - r2);
  colour = vec4(tint.rgb * tint.a * halo * 0.07, 0.0);
}
