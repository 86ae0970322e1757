#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// The meadow's stretched picture developed for the screen: exposed, brought into range by a filmic curve that
// keeps the sun's glare soft and the chart colours saturated, with a faint darkening towards the corners.
// Block: two unused scales, then 1 to filter (the picture is not the screen's size) or 0 to fetch texels.
layout(std430, set = 0, binding = 16) readonly buffer DevelopBlock { vec4 develop; };
layout(set = 0, binding = 96) uniform texture2D meadowPicture;
layout(set = 0, binding = 160) uniform sampler meadowLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  vec3 light = develop.z > 0.5 ? texture(sampler2D(meadowPicture, meadowLinear), pictureCoordinate).rgb
                               : texelFetch(meadowPicture, ivec2(gl_FragCoord.xy), 0).rgb;
  light = mix(light, vec3(0.0), isnan(light));
  light = clamp(light, vec3(0.0), vec3(60000.0));
  const vec2 off = pictureCoordinate - 0.5;
  const float vignette = 1.0 - 0.28 * dot(off, off);
  colour = vec4(filmShoulder(light * 0.9 * vignette), 1.0);
}
