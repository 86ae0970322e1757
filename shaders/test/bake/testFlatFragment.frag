#version 460
#extension GL_GOOGLE_include_directive : require
// A flat matte plane filling the view under an even sky: each ray leaves the plane in a uniformly chosen way of the
// hemisphere and brings back the sky's light weighted by twice its cosine, so that a single ray is noisy but the
// mean of many is exactly the plane's albedo times the sky's radiance. Mixed into the film's running mean, read in
// place, by the pass's weight, as the box's trace is.
#include "testBox.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput flatFilm;
const vec3 flatAlbedo = vec3(0.5, 0.4, 0.3);
const vec3 flatSky = vec3(1.0);
void main() {
  const int rays = max(int(boxPass.header[5]), 1);
  boxSeed(7u);
  vec3 sum = vec3(0.0);
  float squares = 0.0;
  for (int ray = 0; ray < rays; ++ray) {
    const float cosine = boxRandom();
    const vec3 light = 2.0 * cosine * flatAlbedo * flatSky;
    sum += light;
    squares += boxLuminance(light) * boxLuminance(light);
  }
  const vec4 fresh = vec4(sum, squares) / float(rays);
  colour = mix(subpassLoad(flatFilm), fresh, boxPass.header[2]);
}
