#version 460
#extension GL_GOOGLE_include_directive : require
// The box traced: a few rays a pixel mixed into the film's running mean, read in place, by the pass's weight;
// the fourth channel keeps the mean of the squared luminance. Plate light kind 1 draws the lamp's light at the
// first surface alone, through each pixel's middle.
#include "testBox.glsl"
layout(input_attachment_index = 0, set = 0, binding = 176) uniform subpassInput boxFilm;
void main() {
  const int rays = max(int(boxPass.header[5]), 1);
  const bool direct = int(boxPass.header[21]) == 1;
  boxSeed(0u);
  vec3 sum = vec3(0.0);
  float squares = 0.0;
  for (int ray = 0; ray < rays; ++ray) {
    const vec3 way = boxEyeWay(boxPixelPoint(!direct));
    vec3 light = vec3(0.0);
    if (direct) {
      const Hit hit = boxTrace(boxEye, way);
      if (hit.t < boxNoHit) light = boxDirect(boxEye + way * hit.t + hit.normal * 1e-3, hit.normal, hit.albedo);
    } else {
      light = boxRadiance(boxEye, way);
    }
    sum += light;
    squares += boxLuminance(light) * boxLuminance(light);
  }
  const vec4 fresh = vec4(sum, squares) / float(rays);
  colour = mix(subpassLoad(boxFilm), fresh, boxPass.header[2]);
}
