#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// The night shore's stretched picture developed for the screen: exposed for moonlight, the darkest tones drawn
// towards blue as eyes see at night, brought into range by a filmic curve, and darkened a little towards the
// corners. Block: two unused scales, 1 to filter (the picture is not the screen's size) or 0 to fetch texels,
// and the exposure.
layout(std430, set = 0, binding = 16) readonly buffer DevelopBlock { vec4 develop; };
layout(set = 0, binding = 96) uniform texture2D shorePicture;
layout(set = 0, binding = 160) uniform sampler shoreLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  vec3 light = develop.z > 0.5 ? texture(sampler2D(shorePicture, shoreLinear), pictureCoordinate).rgb
                               : texelFetch(shorePicture, ivec2(gl_FragCoord.xy), 0).rgb;
  light = mix(light, vec3(0.0), isnan(light));
  light = clamp(light, vec3(0.0), vec3(60000.0)) * develop.w;
  const float luminance = dot(light, vec3(0.2126, 0.7152, 0.0722));
  const float night = 1.0 - smoothstep(0.02, 0.5, luminance);
  light = mix(light, luminance * vec3(0.78, 0.88, 1.15), 0.3 * night);
  const vec2 off = pictureCoordinate - 0.5;
  colour = vec4(filmShoulder(light * (1.0 - 0.35 * dot(off, off))), 1.0);
}
