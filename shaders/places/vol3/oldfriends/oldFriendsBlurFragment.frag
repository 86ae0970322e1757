#version 460
// The previous canvas smeared sideways: up to eight taps each side along the row, weighted like a bell, so that
// the families' trails spread into soft haze.
layout(std430, set = 0, binding = 16) readonly buffer SmearBlock { float words[8]; } smear;
layout(set = 0, binding = 96) uniform texture2D sourceCanvas;
layout(set = 0, binding = 160) uniform sampler smearLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 step = vec2(smear.words[4], smear.words[5]);
  const int taps = int(smear.words[6]);
  const float spread = max(smear.words[7], 0.5);
  vec3 sum = texture(sampler2D(sourceCanvas, smearLinear), pictureCoordinate).rgb;
  float weights = 1.0;
  for (int k = 1; k <= taps; ++k) {
    const float weight = exp(-float(k * k) / (2.0 * spread * spread));
    sum += weight * texture(sampler2D(sourceCanvas, smearLinear), pictureCoordinate + float(k) * step).rgb;
    sum += weight * texture(sampler2D(sourceCanvas, smearLinear), pictureCoordinate - float(k) * step).rgb;
    weights += 2.0 * weight;
  }
  colour = vec4(max(sum / weights, vec3(0.0)), 1.0);
}
