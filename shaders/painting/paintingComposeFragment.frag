#version 460
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// A painting's frame: its lamp groups' traced pictures weighed by the music and summed, by its exposure, then
// brought into range with a soft shoulder so that a lamp's brightest glow keeps its colour.
layout(std430, set = 0, binding = 16) readonly buffer ComposeBlock {
  vec4 head;  // exposure, 1, named groups (0 when the framing names none), group count
  vec4 weights[4];
  vec4 box, blend, painted, videoRect;  // what a moving thing's draw adds; the plain draw has none
  vec4 farLight;  // direction, strength
} block;
layout(set = 0, binding = 96) uniform texture2D groupPictures[16];
layout(set = 0, binding = 160) uniform sampler linearSampler;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const int groups = clamp(int(block.head.w), 1, 16), named = clamp(int(block.head.z), 0, groups);
  vec3 hours = vec3(0.0), light = vec3(0.0);
  for (int g = 0; g < groups; ++g) {
    const float weight = block.weights[g / 4][g % 4];
    if (weight == 0.0) continue;
    const vec3 picture = weight * texture(sampler2D(groupPictures[g], linearSampler), pictureCoordinate).rgb;
    if (g < named) {
      hours += picture;
    } else {
      light += picture;
    }
  }
  // The named groups show the same far light at different hours: they share it, and the music moves it between
  // them; the free lamps' group adds its own.
  light = (light + hours / float(max(named, 1))) * block.head.x;
  colour = vec4(filmShoulder(light), 1.0);
}
