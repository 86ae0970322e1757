#version 460
// The orchard's picture at one sample a pixel, its partly covered pixels mended: a leaf's or a twig's pixel that
// its surface covers only in part takes the rest of its colour from the neighbour that shows what lies behind it
// (orchardPartly.glsl), so that a leaf's edge fades into the leaf behind it as into the sky, whichever was drawn
// first, and a line fades into what lies on either side of it.
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
#include "orchardPartly.glsl"
layout(set = 0, binding = 96) uniform texture2D orchardDrawn;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;

vec4 drawnAt(ivec2 at) { return texelFetch(orchardDrawn, clamp(at, ivec2(0), textureSize(orchardDrawn, 0) - 1), 0); }

bool onLine(vec4 drawn) { return -drawn.a - 1.0 >= float(kOrchardLineWays); }

// What lies beside a line's pixel one `step` after another away from it: the first pixel the line does not cover, as
// a line covers several pixels across, and how many steps away it lies.
vec4 besideLine(ivec2 at, ivec2 step) {
  vec4 beside = drawnAt(at + step);
  int k = 1;
  while (k < kOrchardLineReach && onLine(beside)) beside = drawnAt(at + ++k * step);
  return vec4(beside.rgb, float(k));
}

// What lies behind a line's pixel: what lies on either side of the line, the nearer side the more.
vec3 behindLine(ivec2 at, ivec2 step) {
  const vec4 ahead = besideLine(at, step), back = besideLine(at, -step);
  return (ahead.rgb * back.w + back.rgb * ahead.w) / (ahead.w + back.w);
}

void main() {
  const ivec2 at = ivec2(gl_FragCoord.xy);
  const vec4 here = texelFetch(orchardDrawn, at, 0);
  if (here.a >= 0.0) {
    colour = vec4(here.rgb, 1.0);
    return;
  }
  const float code = -here.a - 1.0;
  const int way = clamp(int(floor(code)), 0, kOrchardLineWays + 3);
  const float cover = clamp((fract(code) - 0.01) / 0.98, 0.0, 1.0);
  const ivec2 step = kOrchardWays[way & 7];
  const vec3 behind = way >= kOrchardLineWays ? behindLine(at, step) : drawnAt(at + step).rgb;
  colour = vec4(mix(behind, here.rgb, cover), 1.0);
}
