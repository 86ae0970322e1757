#version 460
#extension GL_GOOGLE_include_directive : require
// The light around the wheel: each of the probe's pixels is one way out of the point above the wheel's head
// (folded octahedrally, y up), and holds the light the studio sends back along it. The show pass lights the live
// pot from it.
#include "wheelLight.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput wheelFilm;

vec3 octahedralWay(vec2 uv) {
  vec2 p = uv * 2.0 - 1.0;
  vec3 way = vec3(p.x, 1.0 - abs(p.x) - abs(p.y), p.y);
  if (way.y < 0.0) way.xz = (1.0 - abs(way.zx)) * sign(way.xz);
  return normalize(way);
}

void main() {
  const int bounces = clamp(int(wheelPass.header[4]), 1, 8);
  wheelSeed(0x9e37u);
  const vec3 way = octahedralWay(wheelPixelPoint(true));
  const vec3 light = min(wheelRadiance(kWheel + vec3(0.0, 0.15, 0.0), way, bounces), vec3(30.0));
  colour = mix(subpassLoad(wheelFilm), vec4(light, 1.0), wheelPass.header[2]);
}
