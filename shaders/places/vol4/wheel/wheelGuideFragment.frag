#version 460
#extension GL_GOOGLE_include_directive : require
// The potter's studio's guides for the smoothing: header float 14 chooses the facing guide (0: the first surface's
// normal and distance) or the paint guide (1: its colour and kind, so that a lit window never borrows from its wall),
// each the mean over its pixel so that the shelves' and pots' edges stay soft.
#include "wheelLight.glsl"

vec4 guideAt(vec2 picturePoint) {
  vec4 facing, paint;
  wheelGuides(picturePoint, facing, paint);
  return wheelPass.header[14] < 0.5 ? facing : paint;
}

#include "tracedGuide.glsl"

void main() { colour = tracedGuideOverPixel(vec2(wheelPass.header[6], wheelPass.header[7])); }
