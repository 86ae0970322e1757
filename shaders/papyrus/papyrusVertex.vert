#version 460
// The papyrus marsh's painted triangles: six floats a vertex (stretched canvas x, canvas y, colour, coverage).
// The canvas, 1200 x stretch wide and 750 high with y down, covers the whole picture. The palette is the
// painters' sRGB and the picture holds linear light; a triangle has one colour, so it is made linear here, once a
// corner, rather than for every pixel.
layout(std430, set = 0, binding = 0) readonly buffer Frame { vec4 frameBlock; };
layout(std430, set = 0, binding = 1) readonly buffer Vertices { float words[]; };
layout(location = 0) out vec3 colour;
layout(location = 1) out float coverage;

vec3 linearOf(vec3 c) {
  return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}

void main() {
  const uint at = uint(gl_VertexIndex) * 6u;
  const float stretch = (frameBlock.x / max(frameBlock.y, 1.0)) / 1.6;
  const vec2 canvas = vec2(words[at], words[at + 1u]);
  const vec2 unit = canvas / vec2(1200.0 * stretch, 750.0);
  gl_Position = vec4(unit.x * 2.0 - 1.0, 1.0 - unit.y * 2.0, 0.0, 1.0);
  colour = linearOf(vec3(words[at + 2u], words[at + 3u], words[at + 4u]));
  coverage = words[at + 5u];
}
