#version 460
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_control_flow_attributes : require
// The pond's guides for the smoothing: header float 14 chooses the facing guide (0: the first surface's normal
// and distance) or the paint guide (1: its colour, and its kind so a window never borrows from its wall).
#include "skatingLight.glsl"
void main() {
  const vec3 way = eyeWay(skatingPixelPoint(false), skatingAspect());
  const Hit hit = traceScene(kEye, way);
  if (hit.t >= kNoHit) {
    colour = skatingPass.header[14] < 0.5 ? vec4(0.0, 0.0, 0.0, 100.0) : vec4(duskSky(way) * 0.05, 0.0);
    return;
  }
  colour = skatingPass.header[14] < 0.5 ? vec4(hit.normal, log(1.0 + hit.t) * 4.0) : vec4(hit.albedo, hit.kind / 9.0);
}
