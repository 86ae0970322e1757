#version 460
#extension GL_GOOGLE_include_directive : require
// The box's plate layers, through each pixel's middle: 0 position and depth, 1 normal and thing, 2 albedo and
// kind (all matte); 3 to 8 the lines turned back and on through glass, of which the box has none.
#include "testBox.glsl"
void main() {
  const int layer = int(boxPass.header[20]);
  const vec3 way = boxEyeWay(boxPixelPoint(false));
  const Hit hit = boxTrace(boxEye, way);
  const bool met = hit.t < boxNoHit;
  if (layer == 0) colour = met ? vec4(boxEye + way * hit.t, hit.t) : vec4(0.0, 0.0, 0.0, -1.0);
  else if (layer == 1) colour = met ? vec4(hit.normal, hit.object) : vec4(0.0);
  else if (layer == 2) colour = met ? vec4(hit.albedo, 2.0) : vec4(0.0);
  else if (layer == 3 || layer == 6) colour = vec4(0.0, 0.0, 0.0, -1.0);
  else colour = vec4(0.0);
}
