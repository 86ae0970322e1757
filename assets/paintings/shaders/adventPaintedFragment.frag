#version 460
#extension GL_GOOGLE_include_directive : require
// The townhouse's painted front: ochre plaster between dark timbers, a cornice under the roof and a green door at
// its foot, lit by the light the traced picture shows falling there.
#include "paintingPainted.glsl"

vec3 paintedCanvas(vec2 at, float aspect, float turn) {
  vec3 plaster = vec3(0.86, 0.7, 0.46) * (0.92 + 0.08 * sin(at.y * 120.0 + sin(at.x * 40.0)));
  const float x = at.x * aspect;
  const float timber = step(abs(fract(x * 1.5) - 0.5), 0.02) + step(abs(fract(at.y * 4.0) - 0.5), 0.012);
  plaster = mix(plaster, vec3(0.25, 0.16, 0.1), clamp(timber, 0.0, 1.0));
  if (at.y < 0.07) plaster = vec3(0.5, 0.42, 0.36) * (0.8 + 0.2 * step(0.5, fract(x * 12.0)));
  if (at.y > 0.9 && abs(at.x - 0.5) < 0.08) plaster = vec3(0.1, 0.26, 0.16);
  return plaster * (0.9 + 0.1 * cos(turn));
}

void main() { paintedPass(); }
