#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// The Sea's picture developed for the screen: exposed by the block's first number, brought into range by a
// filmic curve that keeps the sun's glitter soft, with a faint darkening towards the corners.
layout(std430, set = 0, binding = 16) readonly buffer DevelopBlock { vec4 develop; };
layout(set = 0, binding = 96) uniform texture2D seaPicture;
layout(set = 0, binding = 160) uniform sampler seaLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  vec3 light = texture(sampler2D(seaPicture, seaLinear), pictureCoordinate).rgb;
  light = mix(light, vec3(0.0), isnan(light));
  light = clamp(light, vec3(0.0), vec3(60000.0));
  const vec2 off = pictureCoordinate - 0.5;
  const float vignette = 1.0 - 0.3 * dot(off, off);
  colour = vec4(filmShoulder(light * develop.x * vignette), 1.0);
}
