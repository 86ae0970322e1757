#version 460
// A droplet: a bright bead with a soft edge.
layout(location = 0) in vec2 brush;
layout(location = 1) in vec4 paint;
layout(location = 0) out vec4 colour;

void main() {
  const float bead = 1.0 - smoothstep(0.3, 1.0, length(brush));
  if (bead * paint.a < 0.01) discard;
  // Blending takes premultiplied colour.
  colour = vec4(paint.rgb * paint.a * bead, paint.a * bead);
}
