#version 460
// One direction of a Gaussian blur of the picture in texture slot 0, drawn at half its size. Nine taps of
// weights from a Gaussian of standard deviation two source texels are read as five through the linear sampler,
// each pair of neighbours taken at the point between them where the filter weighs them as the blur does.
// Word 372 (byte 1488) says which way: 0 across, 1 down.
layout(std430, set = 0, binding = 16) readonly buffer EchoBlock { float words[552]; } echo;
layout(set = 0, binding = 96) uniform texture2D echoSource;
layout(set = 0, binding = 160) uniform sampler echoLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

const float kOffsets[3] = float[](0.0, 1.3846153846, 3.2307692308);
const float kWeights[3] = float[](0.2270270270, 0.3162162162, 0.0702702703);

void main() {
  const vec2 texel = 1.0 / vec2(textureSize(sampler2D(echoSource, echoLinear), 0));
  const vec2 along = echo.words[372] > 0.5 ? vec2(0.0, texel.y) : vec2(texel.x, 0.0);
  vec4 sum = texture(sampler2D(echoSource, echoLinear), pictureCoordinate) * kWeights[0];
  for (int i = 1; i < 3; ++i) {
    const vec2 step = along * kOffsets[i];
    sum += texture(sampler2D(echoSource, echoLinear), pictureCoordinate + step) * kWeights[i];
    sum += texture(sampler2D(echoSource, echoLinear), pictureCoordinate - step) * kWeights[i];
  }
  colour = sum;
}
