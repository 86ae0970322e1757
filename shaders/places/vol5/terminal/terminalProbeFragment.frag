#version 460
#extension GL_GOOGLE_include_directive : require
// Terminal B's probe: the hall as seen from the fountain's heart, every direction folded onto a square (the
// octahedral fold the live water reads back), so that the water and the pool mirror the hall around them.
#include "terminalLight.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput terminalFilm;

vec3 unfold(vec2 square) {
  const vec2 f = square * 2.0 - 1.0;
  vec3 way = vec3(f.x, 1.0 - abs(f.x) - abs(f.y), f.y);
  if (way.y < 0.0) way.xz = (1.0 - abs(way.zx)) * sign(way.xz);
  return normalize(way);
}

void main() {
  const int rays = max(int(terminalPass.header[5]), 1);
  terminalSeed(7u);
  vec3 sum = vec3(0.0);
  for (int ray = 0; ray < rays; ++ray) {
    const vec2 square = (floor(gl_FragCoord.xy) + vec2(tracedRandom(), tracedRandom())) / 256.0;
    sum += min(terminalRadiance(kPool + vec3(0.0, 2.5, 0.0), unfold(square), 3), vec3(40.0));
  }
  colour = mix(subpassLoad(terminalFilm), vec4(sum / float(rays), 0.0), terminalPass.header[2]);
}
