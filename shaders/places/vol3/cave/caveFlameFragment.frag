#version 460
// A flame tongue's light, added to what lies behind: bright in its core, soft at its edge.
layout(location = 0) in vec2 corner;
layout(location = 1) in vec4 tint;
layout(location = 0) out vec4 colour;

void main() {
  const float r2 = dot(corner, corner);
  if (r2 > 1.0) discard;
  const float core = (1.0 - r2) * (1.0 - r2);
  colour = vec4(tint.rgb * tint.a * core, tint.a * core);
}
