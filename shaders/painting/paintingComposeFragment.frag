#version 460
// A painting's frame: its lamp groups' traced pictures weighed by the music and summed, by its exposure, then
// brought into range with a soft shoulder so that a lamp's brightest glow keeps its colour.
layout(std430, set = 0, binding = 16) readonly buffer ComposeBlock {
  vec4 head;  // group count, exposure, frame, 0
  vec4 weights[4];
} block;
layout(set = 0, binding = 96) uniform texture2D groupPictures[16];
layout(set = 0, binding = 160) uniform sampler linearSampler;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const int groups = clamp(int(block.head.x), 1, 16);
  vec3 light = vec3(0.0);
  for (int g = 0; g < groups; ++g) {
    const float weight = block.weights[g / 4][g % 4];
    if (weight != 0.0) light += weight * texture(sampler2D(groupPictures[g], linearSampler), pictureCoordinate).rgb;
  }
  // Each round of four groups shows the same lights at another hour: the rounds share the light between them.
  light *= block.head.y / ceil(float(groups) / 4.0);
  const vec3 shown = light * (2.51 * light + 0.03) / (light * (2.43 * light + 0.59) + 0.14);
  colour = vec4(clamp(shown, 0.0, 1.0), 1.0);
}
