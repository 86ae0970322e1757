#version 460
#extension GL_GOOGLE_include_directive : require
// The Filling Station traced: a few paths a pixel mixed into the film's running mean by the pass's weight; the fourth
// channel keeps the mean of the squared luminance.
#include "stationLight.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput stationFilm;
void main() {
  const int rays = max(int(stationPass.header[5]), 1);
  const int bounces = clamp(int(stationPass.header[4]), 1, 8);
  stSeed(0u);
  vec3 sum = vec3(0.0);
  float squares = 0.0;
  for (int ray = 0; ray < rays; ++ray) {
    const vec3 light = min(stRadiance(kEye, stEyeWay(stPixelPoint(true), stAspect()), bounces), vec3(40.0));
    sum += light;
    squares += stLuminance(light) * stLuminance(light);
  }
  colour = mix(subpassLoad(stationFilm), vec4(sum, squares) / float(rays), stationPass.header[2]);
}
