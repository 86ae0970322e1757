#version 460
#extension GL_GOOGLE_include_directive : require
// The box's guides for the smoothing: header float 14 chooses the facing guide (0: the first surface's normal
// and depth) or the paint guide (1: its albedo).
#include "testBox.glsl"
void main() {
  const vec3 way = boxEyeWay(boxPixelPoint(false));
  const Hit hit = boxTrace(boxEye, way);
  colour = boxPass.header[14] < 0.5 ? vec4(hit.normal, hit.t) : vec4(hit.albedo, 1.0);
}
