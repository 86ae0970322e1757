#version 460
#extension GL_GOOGLE_include_directive : require
// What each pixel's line through its middle meets first in the Coach's scene, for the show pass: its kind, two
// numbers of where on that thing it lies, and its distance (sky: far beyond everything).
#include "coachScene.glsl"
layout(std430, set = 0, binding = 16) readonly buffer CoachFrame { float values[16]; } coachFrame;
layout(location = 0) in vec2 pictureCoordinate;
layout(location = 0) out vec4 colour;
void main() {
  const vec3 way = coachEyeWay(pictureCoordinate, max(coachFrame.values[0], 1e-3));
  const Hit hit = coachTrace(kEye, way);
  colour = hit.t < kNoHit ? vec4(hit.kind, hit.surface, hit.t) : vec4(0.0, way.xy, kNoHit);
}
