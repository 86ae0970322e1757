#version 460
// A dab's paint: thick in the middle, frayed at the ends, with the streaks its bristles leave along it.
layout(location = 0) in vec2 brush;
layout(location = 1) in vec4 paint;
layout(location = 0) out vec4 colour;

void main() {
  const float body = 1.0 - smoothstep(0.55, 1.0, length(brush * vec2(1.0, 1.15)));
  const float bristles = 0.7 + 0.3 * sin(brush.y * 13.0 + brush.x * 1.7);
  const float alpha = paint.a * body * bristles;
  if (alpha < 0.01) discard;
  // Blending takes premultiplied colour.
  colour = vec4(paint.rgb * (0.95 + 0.08 * bristles) * alpha, alpha);
}
