#version 460
#extension GL_GOOGLE_include_directive : require
// Terminal B's guides for the smoothing: header float 14 chooses the facing guide (0: the first surface's
// normal and distance) or the paint guide (1: its colour and its kind, so that a skylight never borrows from the
// ceiling beside it).
#include "terminalLight.glsl"
void main() {
  const vec3 way = terminalEyeWay(terminalPixelPoint(false), terminalAspect());
  const Hit hit = terminalTrace(kEye, way);
  if (hit.t >= kNoHit) {
    colour = terminalPass.header[14] < 0.5 ? vec4(0.0, 0.0, 0.0, 100.0) : vec4(0.0);
    return;
  }
  colour = terminalPass.header[14] < 0.5 ? vec4(hit.normal, log(1.0 + hit.t) * 4.0)
                                         : vec4(hit.albedo + hit.light * 0.1, hit.kind / 9.0);
}
