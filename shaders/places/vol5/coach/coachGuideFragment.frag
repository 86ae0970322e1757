#version 460
#extension GL_GOOGLE_include_directive : require
// The Coach's guides for the smoothing: header float 14 chooses the facing guide (0: the first surface's normal
// and distance) or the paint guide (1: its colour, and its kind so that a window never borrows from the paint).
#include "coachLight.glsl"
void main() {
  const vec3 way = coachEyeWay(coachPixelPoint(false), coachAspect());
  const Hit hit = coachTrace(kEye, way);
  if (hit.t >= kNoHit) {
    colour = coachPass.header[14] < 0.5 ? vec4(0.0, 0.0, 0.0, 100.0) : vec4(coachSky(way, true) * 0.05, 0.0);
    return;
  }
  colour = coachPass.header[14] < 0.5 ? vec4(hit.normal, log(1.0 + hit.t) * 4.0) : vec4(hit.albedo, hit.kind / 7.0);
}
