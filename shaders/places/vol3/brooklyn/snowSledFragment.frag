#version 460
// Varnished slats, red runners and struts, a hemp rope; a parked sled gathers snow on its deck as it settles.
#extension GL_GOOGLE_include_directive : require
#define SNOW_BLOCK_BINDING 16
#include "snow.glsl"
layout(location = 0) in vec2 piece;
layout(location = 1) flat in int kind;
layout(location = 2) in vec3 place;
layout(location = 3) flat in vec2 look;
layout(location = 0) out vec4 colour;

void main() {
  const vec3 colours[4] = vec3[4](vec3(0.42, 0.22, 0.09), vec3(0.55, 0.04, 0.03), vec3(0.5, 0.05, 0.04),
                                  vec3(0.5, 0.42, 0.28));
  vec3 surface = colours[kind];
  vec3 n = kind == 0 ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.2, -1.0);
  if (kind == 0) {
    surface *= 0.8 + 0.3 * sin(piece.y * 60.0 + place.x * 9.0) * 0.5;
    const float settled = look.y * smoothstep(0.3, 0.7, fract(piece.y * 3.0 + place.x * 1.7) + 0.4 * look.x);
    surface = mix(surface, vec3(0.8, 0.85, 0.95), clamp(settled * 0.8, 0.0, 0.8));
  }
  colour = vec4(surface * (snowLight(place, n) * 3.0 + 0.02), 1.0);
}
