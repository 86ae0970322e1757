#version 460
#extension GL_GOOGLE_include_directive : require
// Map 1 of the still hall, traced: where a pixel's line meets a polished mirror plane, what the line turned by
// the plane meets next.
#include "departureKept.glsl"
void main() {
  colour = vec4(-1.0, -1.0, -1.0, 0.0);
  KeptMet met;
  if (!departureKeptMeets(met) || met.plane < 0) return;
  const int axis = int(mirrorPlanes.planes[met.plane].x);
  const vec3 normal = departurePlaneNormal(axis, uintBitsToFloat(mirrorPlanes.planes[met.plane].y), departureMapsEye());
  const float polish = departurePolish(met.hit.tagA, met.way, normal);
  if (polish <= 0.0) return;
  const vec3 onward = reflect(met.way, normal);
  TreeHit turned;
  if (!treeTrace(met.at + normal * kMirrorLift, onward, kKeptFar, turned)) return;
  colour = vec4(turned.t, float(turned.tagA), departurePackNormal(departureFacing(treeNormal(turned), onward)), polish);
}
