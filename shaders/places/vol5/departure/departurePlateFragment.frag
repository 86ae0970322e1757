#version 460
#extension GL_GOOGLE_include_directive : require
// The hall's plate layers, through each pixel's middle: 0 position and distance, 1 normal and material (offset
// by 2), 2 colour and kind (2: matte); 3 to 8 the lines turned back and on through glass, left out here.
#include "departureHall.glsl"
void main() {
  const int layer = int(departurePass.header[20]);
  const vec3 eye = departurePass.eyeAt.xyz;
  const vec3 way = departureEyeWay(departurePixelPoint(false));
  TreeHit hit;
  vec3 normal;
  const bool met = hallMeets(eye, way, hit, normal);
  if (layer == 0) colour = met ? vec4(eye + way * hit.t, hit.t) : vec4(0.0, 0.0, 0.0, -1.0);
  else if (layer == 1) colour = met ? vec4(normal, float(hit.tagA) + 2.0) : vec4(0.0);
  else if (layer == 2) colour = met ? vec4(hallLook(hit.tagA, eye + way * hit.t).albedo, 2.0) : vec4(0.0);
  else if (layer == 3 || layer == 6) colour = vec4(0.0, 0.0, 0.0, -1.0);
  else colour = vec4(0.0);
}
