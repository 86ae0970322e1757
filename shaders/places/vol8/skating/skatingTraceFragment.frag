#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// The pond traced: a few paths a pixel mixed into the film's running mean by the pass's weight; the fourth
// channel keeps the mean of the squared luminance.
#include "skatingLight.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput skatingFilm;
void main() {
  const int rays = max(int(skatingPass.header[5]), 1);
  const int bounces = clamp(int(skatingPass.header[4]), 1, 6);
  skatingSeed(0u);
  vec3 sum = vec3(0.0);
  float squares = 0.0;
  [[dont_unroll]] for (int ray = 0; ray < rays; ++ray) {
    const vec3 light = min(skatingRadiance(kEye, eyeWay(skatingPixelPoint(true), skatingAspect()), bounces), vec3(40.0));
    sum += light;
    squares += skatingLuminance(light) * skatingLuminance(light);
  }
  colour = mix(subpassLoad(skatingFilm), vec4(sum, squares) / float(rays), skatingPass.header[2]);
}
