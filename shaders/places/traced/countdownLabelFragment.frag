#version 460
// The slow-start notice's words: warm white over a soft dark shadow, so they read over a bright sky or a dark
// road alike. The shadow is the label's coverage spread a little and set down and to the right.
layout(set = 0, binding = 96) uniform texture2D labelCoverage;
layout(set = 0, binding = 160) uniform sampler labelLinear;
layout(location = 0) in vec2 labelCoordinate;
layout(location = 0) out vec4 colour;
void main() {
  const vec2 texel = 1.0 / vec2(textureSize(sampler2D(labelCoverage, labelLinear), 0));
  const float ink = texture(sampler2D(labelCoverage, labelLinear), labelCoordinate).r;
  float shadow = 0.0;
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      const vec2 at = labelCoordinate - vec2(3.0 + 2.0 * float(x), 3.0 + 2.0 * float(y)) * texel;
      shadow += texture(sampler2D(labelCoverage, labelLinear), at).r;
    }
  }
  shadow = min(1.0, shadow / 5.0) * 0.65;
  const float alpha = ink + shadow * (1.0 - ink);
  const vec3 words = vec3(1.0, 0.94, 0.82);
  colour = vec4(words * ink, alpha);  // blended as premultiplied light
}
