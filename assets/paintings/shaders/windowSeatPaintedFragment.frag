#version 460
#extension GL_GOOGLE_include_directive : require
// The picture over the window seat: a winter landscape, a frozen river winding between snowy banks under a pale
// evening sky, dark firs on the far bank.
#include "paintingPainted.glsl"

vec3 paintedCanvas(vec2 at, float aspect, float turn) {
  vec3 c = mix(vec3(0.92, 0.8, 0.66), vec3(0.56, 0.64, 0.78), smoothstep(0.55, 0.0, at.y));
  const float bank = 0.5 + 0.04 * sin(at.x * aspect * 9.0);
  if (at.y > bank) c = vec3(0.88, 0.9, 0.94) * (0.85 + 0.15 * (1.0 - at.y));
  const float river = abs(at.x - 0.5 - 0.18 * sin(at.y * 7.0)) - 0.04 - 0.12 * (at.y - bank);
  if (at.y > bank && river < 0.0) c = vec3(0.62, 0.7, 0.8);
  const float fir = fract(at.x * aspect * 11.0);
  if (at.y < bank && at.y > bank - 0.16 * (1.0 - abs(fir - 0.5) * 2.0) * step(0.3, fract(sin(floor(at.x * aspect * 11.0)) * 91.7))) {
    c = vec3(0.1, 0.18, 0.14);
  }
  return c * (0.95 + 0.05 * cos(turn));
}

void main() { paintedPass(); }
