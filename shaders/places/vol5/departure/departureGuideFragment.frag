#version 460
#extension GL_GOOGLE_include_directive : require
// The hall's guides for the smoothing, through each pixel's middle: header float 14 below a half asks for the
// facing guide (the surface's normal and how far it lies), else the paint guide (its colour and its material).
#include "departureHall.glsl"
void main() {
  const vec3 way = departureEyeWay(departurePixelPoint(false));
  TreeHit hit;
  vec3 normal;
  const bool facing = departurePass.header[14] < 0.5;
  if (!hallMeets(departurePass.eyeAt.xyz, way, hit, normal)) {
    colour = facing ? vec4(0.0, 0.0, 0.0, 100.0) : vec4(0.0);
    return;
  }
  const Look look = hallLook(hit.tagA, departurePass.eyeAt.xyz + way * hit.t);
  colour = facing ? vec4(normal, log(1.0 + hit.t) * 4.0) : vec4(look.albedo, float(hit.tagA) / 27.0);
}
