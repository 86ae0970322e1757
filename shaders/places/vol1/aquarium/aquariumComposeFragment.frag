#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
#include "filmShoulder.glsl"
// The tank's picture onto the screen: brought into range by a filmic curve, a touch of blue-green kept in the
// shadows as water holds it, and the corners darkened a little. Block: the share of the texture that holds the
// picture (x, y), then 1 to filter (the picture is not the screen's size) or 0 to fetch texels.
layout(std430, set = 0, binding = 16) readonly buffer ComposeBlock { vec4 compose; };
layout(set = 0, binding = 96) uniform texture2D tankPicture;
layout(set = 0, binding = 160) uniform sampler tankLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

void main() {
  const vec2 share = compose.xy;
  vec3 light = compose.z > 0.5 || share != vec2(1.0)
                   ? texture(sampler2D(tankPicture, tankLinear), pictureCoordinate * share).rgb
                   : texelFetch(tankPicture, ivec2(gl_FragCoord.xy), 0).rgb;
  light = mix(light, vec3(0.0), isnan(light));
  light = clamp(light, vec3(0.0), vec3(1000.0));
  light += vec3(0.0, 0.006, 0.01) * (1.0 - smoothstep(0.0, 0.1, dot(light, vec3(0.33))));
  const vec2 off = pictureCoordinate - 0.5;
  colour = vec4(filmShoulder(light * 1.4 * (1.0 - 0.45 * dot(off, off))), 1.0);
}
