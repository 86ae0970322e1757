#version 460
// A painted shape's colour (already linear light), its fringe fading it out toward the edge so that every outline
// is smooth.
layout(location = 0) in vec3 colour;
layout(location = 1) in float coverage;
layout(location = 0) out vec4 result;

void main() {
  const float alpha = smoothstep(0.0, 1.0, clamp(coverage, 0.0, 1.0));
  result = vec4(colour, alpha);
}
