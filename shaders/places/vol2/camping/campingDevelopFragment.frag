#version 460
#extension GL_EXT_samplerless_texture_functions : require
// The pasture's developed picture on the screen: exposed by the block's fourth value, brought into range by a
// filmic curve that keeps the fire's core soft, and darkened a little towards the corners like a night photograph.
// Block: two unused scales, 1 to filter (the picture is not the screen's size) or 0 to fetch texels, exposure.
layout(std430, set = 0, binding = 16) readonly buffer DevelopBlock { vec4 develop; };
layout(set = 0, binding = 96) uniform texture2D developed;
layout(set = 0, binding = 160) uniform sampler developedLinear;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec3 filmic(vec3 x) {
  const float a = 2.51, b = 0.03, c = 2.43, d = 0.59, e = 0.14;
  return clamp((x * (a * x + b)) / (x * (c * x + d) + e), 0.0, 1.0);
}

void main() {
  vec3 light = develop.z > 0.5 ? texture(sampler2D(developed, developedLinear), pictureCoordinate).rgb
                               : texelFetch(developed, ivec2(gl_FragCoord.xy), 0).rgb;
  light = mix(light, vec3(0.0), isnan(light));
  light = clamp(light, vec3(0.0), vec3(60000.0));
  const vec2 off = pictureCoordinate - 0.5;
  const float vignette = 1.0 - 0.35 * dot(off, off);
  colour = vec4(filmic(light * develop.w * vignette), 1.0);
}
