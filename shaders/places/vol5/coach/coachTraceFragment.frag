#version 460
#extension GL_GOOGLE_include_directive : require
// The Coach traced: a few paths a pixel mixed into the film's running mean by the pass's weight; the fourth
// channel keeps the mean of the squared luminance.
#include "coachLight.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput coachFilm;
void main() {
  const int rays = max(int(coachPass.header[5]), 1);
  const int bounces = clamp(int(coachPass.header[4]), 1, 8);
  coachSeed(0u);
  vec3 sum = vec3(0.0);
  float squares = 0.0;
  for (int ray = 0; ray < rays; ++ray) {
    const vec3 light = min(coachRadiance(kEye, coachEyeWay(coachPixelPoint(true), coachAspect()), bounces), vec3(60.0));
    sum += light;
    squares += coachLuminance(light) * coachLuminance(light);
  }
  colour = mix(subpassLoad(coachFilm), vec4(sum, squares) / float(rays), coachPass.header[2]);
}
