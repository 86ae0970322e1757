#version 460
// The station hall on screen: the shown eye's baked picture, exposed for lamplight in the small hours, its
// highlights rolled off gently and its corners darkened a little, as an old lens sees a dim hall.
layout(std430, set = 0, binding = 16) readonly buffer DepartureShow { vec4 values; } departureShow;
layout(set = 0, binding = 96) uniform texture2D bakedPicture;
layout(set = 0, binding = 160) uniform sampler bakedLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 rollOff(vec3 light) {
  const vec3 x = max(light * 1.6, vec3(0.0));
  return x * (1.0 + x / 9.0) / (1.0 + x);
}

void main() {
  const vec3 light = texture(sampler2D(bakedPicture, bakedLinear), pictureCoordinate).rgb;
  const vec2 fromMiddle = pictureCoordinate - 0.5;
  const float corner = 1.0 - 0.35 * dot(fromMiddle, fromMiddle);
  colour = vec4(clamp(rollOff(light) * corner, 0.0, 1.0), 1.0);
}
