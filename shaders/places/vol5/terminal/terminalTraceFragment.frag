#version 460
#extension GL_GOOGLE_include_directive : require
// Terminal B's hall traced: a path a pixel mixed into the film's running mean by the pass's weight; the fourth
// channel keeps the mean of the squared luminance.
#include "terminalLight.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput terminalFilm;
void main() {
  const int rays = max(int(terminalPass.header[5]), 1);
  const int bounces = clamp(int(terminalPass.header[4]), 1, 8);
  terminalSeed(0u);
  vec3 sum = vec3(0.0);
  float squares = 0.0;
  for (int ray = 0; ray < rays; ++ray) {
    const vec3 light = min(terminalRadiance(kEye, terminalEyeWay(terminalPixelPoint(true), terminalAspect()), bounces), vec3(40.0));
    const float luminance = dot(light, vec3(0.2126, 0.7152, 0.0722));
    sum += light;
    squares += luminance * luminance;
  }
  colour = mix(subpassLoad(terminalFilm), vec4(sum, squares) / float(rays), terminalPass.header[2]);
}
