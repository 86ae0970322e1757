#version 460
#extension GL_GOOGLE_include_directive : require
// The station hall traced from one eye: a few paths a pixel mixed into the film's running mean by the pass's
// weight; the fourth channel keeps the mean of the squared luminance.
#include "departureHall.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput departureFilm;
void main() {
  const int rays = max(int(departurePass.header[5]), 1);
  const int bounces = clamp(int(departurePass.header[4]), 1, 8);
  tracedSeed(departurePass.header[1], departurePass.header[3], 0x64657061u);
  vec3 sum = vec3(0.0);
  float squares = 0.0;
  for (int ray = 0; ray < rays; ++ray) {
    const vec3 light = min(hallRadiance(departurePass.eyeAt.xyz, departureEyeWay(departurePixelPoint(true)), bounces),
                           vec3(40.0));
    const float luminance = dot(light, vec3(0.2126, 0.7152, 0.0722));
    sum += light;
    squares += luminance * luminance;
  }
  colour = mix(subpassLoad(departureFilm), vec4(sum, squares) / float(rays), departurePass.header[2]);
}
