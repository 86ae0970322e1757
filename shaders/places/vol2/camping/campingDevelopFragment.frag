#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// The pasture's developed picture on the screen: exposed by the block's fourth value, brought into range by a
// filmic curve that keeps the fire's core soft, and darkened a little towards the corners like a night photograph.
// Block: two unused scales, 1 to filter (the picture is not the screen's size) or 0 to fetch texels, exposure.
layout(std430, set = 0, binding = 16) readonly buffer DevelopBlock { vec4 develop; };
layout(set = 0, binding = 96) uniform texture2D developed;
layout(set = 0, binding = 160) uniform sampler developedLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  vec3 light = develop.z > 0.5 ? texture(sampler2D(developed, developedLinear), pictureCoordinate).rgb
                               : texelFetch(developed, ivec2(gl_FragCoord.xy), 0).rgb;
  light = mix(light, vec3(0.0), isnan(light));
  light = clamp(light, vec3(0.0), vec3(60000.0));
  const vec2 off = pictureCoordinate - 0.5;
  const float vignette = 1.0 - 0.35 * dot(off, off);
  colour = vec4(filmShoulder(light * develop.w * vignette), 1.0);
}
