#version 460
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// Each pixel's grain left, in screen levels: the film holds the mean light and the mean of its squared luminance,
// so the spread of a pixel's rays and the rays traced give how far its mean may still be from the true light;
// that error is carried through the frame's exposure and shoulder to the screen. A smoothed picture (rays given
// as 0) holds the variance of its mean itself.
#include "paintingGrain.glsl"
layout(location = 0) out vec4 colour;

void main() {
  const vec4 film = texelFetch(grainSource, ivec2(gl_FragCoord.xy), 0);
  const float rays = max(grain.head.x, 1.0), exposure = max(grain.head.y, 0.0);
  const float luminance = dot(max(film.rgb, vec3(0.0)), vec3(0.2126, 0.7152, 0.0722));
  const float variance = grain.head.x < 0.5 ? film.a : (film.a - luminance * luminance) / rays;
  const float spread = sqrt(max(variance, 0.0));
  const float shown = filmShoulder(vec3(luminance * exposure)).g;
  const float levels = 255.0 * abs(filmShoulder(vec3((luminance + spread) * exposure)).g - shown);
  colour = vec4(levels, shown, spread, 1.0);
}
