#version 460
#extension GL_EXT_samplerless_texture_functions : require
// The Sea's picture developed for the screen: exposed by the block's first number, brought into range by a
// filmic curve that keeps the sun's glitter soft, with a faint darkening towards the corners.
layout(std430, set = 0, binding = 16) readonly buffer DevelopBlock { vec4 develop; };
layout(set = 0, binding = 96) uniform texture2D seaPicture;
layout(set = 0, binding = 160) uniform sampler seaLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 filmic(vec3 x) {
  const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
  return clamp((x * (a * x + b)) / (x * (c * x + d) + e), 0.0, 1.0);
}

void main() {
  vec3 light = texture(sampler2D(seaPicture, seaLinear), pictureCoordinate).rgb;
  light = mix(light, vec3(0.0), isnan(light));
  light = clamp(light, vec3(0.0), vec3(60000.0));
  const vec2 off = pictureCoordinate - 0.5;
  const float vignette = 1.0 - 0.3 * dot(off, off);
  colour = vec4(filmic(light * develop.x * vignette), 1.0);
}
