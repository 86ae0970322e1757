#version 460
#extension GL_GOOGLE_include_directive : require
// The Flight Deck traced: a few paths a pixel mixed into the film's running mean by the pass's weight; the fourth
// channel keeps the mean of the squared luminance.
#include "flightDeckLight.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput deckFilm;
void main() {
  const int rays = max(int(deckPass.header[5]), 1);
  const int bounces = clamp(int(deckPass.header[4]), 1, 8);
  deckSeed(0u);
  vec3 sum = vec3(0.0);
  float squares = 0.0;
  for (int ray = 0; ray < rays; ++ray) {
    const vec3 light = min(deckRadiance(kEye, fdEyeWay(deckPixelPoint(true), deckAspect()), bounces), vec3(40.0));
    sum += light;
    squares += fdLuminance(light) * fdLuminance(light);
  }
  colour = mix(subpassLoad(deckFilm), vec4(sum, squares) / float(rays), deckPass.header[2]);
}
