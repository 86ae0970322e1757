#version 460
// A ribbon adds its colour times its alpha, brightest along its middle and soft at its edges.
layout(location = 0) in vec4 glow;
layout(location = 1) in float across;
layout(location = 0) out vec4 colour;
void main() {
  const float core = 1.0 - across * across;
  // Added to what lies under it, a colour must never be below zero: it would darken the ground.
  colour = vec4(max(glow.rgb * glow.a, 0.0) * (0.35 + 0.65 * core * core), 1.0);
}
