#version 460
#extension GL_GOOGLE_include_directive : require
// The potter's studio traced: a few paths a pixel mixed into the film's running mean by the pass's weight; the
// fourth channel keeps the mean of the squared luminance.
#include "wheelLight.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput wheelFilm;

float luminance(vec3 c) { return dot(c, vec3(0.2126, 0.7152, 0.0722)); }

void main() {
  const int rays = max(int(wheelPass.header[5]), 1);
  const int bounces = clamp(int(wheelPass.header[4]), 1, 8);
  wheelSeed(0u);
  vec3 sum = vec3(0.0);
  float squares = 0.0;
  for (int ray = 0; ray < rays; ++ray) {
    const vec3 light = min(wheelRadiance(kEye, wheelEyeWay(wheelPixelPoint(true), wheelAspect()), bounces), vec3(30.0));
    sum += light;
    squares += luminance(light) * luminance(light);
  }
  colour = mix(subpassLoad(wheelFilm), vec4(sum, squares) / float(rays), wheelPass.header[2]);
}
