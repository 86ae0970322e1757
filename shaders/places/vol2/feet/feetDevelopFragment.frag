#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// Dancing's picture developed for the screen: a filmic curve that keeps the key's gleam soft and a theatre's
// vignette; the picture is stretched smoothly when it was drawn smaller than the screen, else read pixel for
// pixel.
layout(std430, set = 0, binding = 16) readonly buffer DevelopBlock { vec4 develop; };
layout(set = 0, binding = 96) uniform texture2D feetPicture;
layout(set = 0, binding = 160) uniform sampler feetLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  vec3 light;
  if (develop.x > 0.5) {
    light = texture(sampler2D(feetPicture, feetLinear), pictureCoordinate).rgb;
  } else {
    const ivec2 size = textureSize(feetPicture, 0);
    light = texelFetch(feetPicture, clamp(ivec2(pictureCoordinate * vec2(size)), ivec2(0), size - 1), 0).rgb;
  }
  light = mix(light, vec3(0.0), isnan(light));
  light = clamp(light, vec3(0.0), vec3(60000.0));
  const vec2 off = pictureCoordinate - 0.5;
  const float vignette = 1.0 - 0.45 * dot(off, off) * 2.0;
  colour = vec4(filmShoulder(light * 1.1 * vignette), 1.0);
}
