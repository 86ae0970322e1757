#version 460
#extension GL_GOOGLE_include_directive : require
// The potter's studio's plate layers, through each pixel's middle: 0 position and distance, 1 normal and thing, 2 colour
// and kind (2: matte); 3 to 8 the lines turned back and on through glass, which the plate leaves out here.
#include "wheelLight.glsl"
void main() {
  const int layer = int(wheelPass.header[20]);
  const vec3 way = wheelEyeWay(wheelPixelPoint(false), wheelAspect());
  const Hit hit = wheelTrace(kEye, way);
  const bool met = hit.t < kNoHit;
  if (layer == 0) colour = met ? vec4(kEye + way * hit.t, hit.t) : vec4(0.0, 0.0, 0.0, -1.0);
  else if (layer == 1) colour = met ? vec4(hit.normal, hit.kind + 2.0) : vec4(0.0);
  else if (layer == 2) colour = met ? vec4(hit.albedo, 2.0) : vec4(0.0);
  else if (layer == 3 || layer == 6) colour = vec4(0.0, 0.0, 0.0, -1.0);
  else colour = vec4(0.0);
}
