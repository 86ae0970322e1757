#version 460
// A painted shape's colour, its fringe fading it out toward the edge so that every outline is smooth. The
// palette is the painters' sRGB; the picture holds linear light.
layout(location = 0) in vec3 colour;
layout(location = 1) in float coverage;
layout(location = 0) out vec4 result;

vec3 linearOf(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

void main() {
  const float alpha = smoothstep(0.0, 1.0, clamp(coverage, 0.0, 1.0));
  result = vec4(linearOf(colour), alpha);
}
